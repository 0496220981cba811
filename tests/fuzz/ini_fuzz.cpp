// Any bytes: parsing never fails, and a store written out and read back is the same store.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzing.h"
#include "settings/inifile.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::InputBytes(data, size);
    bool damaged = false;
    const dw::IniStore first = dw::IniStore::Parse(bytes, &damaged);
    if (damaged) Check(first.Empty());

    // Every key reads back its own value (the first of duplicates was kept) under any case.
    for (const auto& section : first.Sections()) {
        for (const auto& entry : section.entries) {
            Check(first.ValueExists(section.name, entry.key));
            Check(first.ReadString(section.name, entry.key, "\x01") == entry.value);
        }
    }

    const std::string text = first.Serialize();
    if (text.size() > dw::kMaxIniFileBytes) return 0;  // written back, it would be too big to load
    bool damagedAgain = true;
    const dw::IniStore second = dw::IniStore::Parse(text, &damagedAgain);
    Check(!damagedAgain);
    Check(second == first);
    Check(second.Serialize() == text);

    // Writing every value again changes nothing.
    dw::IniStore rewritten = second;
    for (const auto& section : first.Sections())
        for (const auto& entry : section.entries) rewritten.WriteString(section.name, entry.key, entry.value);
    Check(rewritten == first);
    return 0;
}
