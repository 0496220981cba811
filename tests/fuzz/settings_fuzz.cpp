// Any bytes as settings.ini: start-up's reading of them and the restore of stored ticks keep
// their invariants.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzzing.h"
#include "settings/inifile.h"
#include "settings/settingsrules.h"
#include "engine/driverows.h"
#include "engine/storedticks.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = fuzz::InputBytes(data, size);
    const dw::IniStore ini = dw::IniStore::Parse(bytes);
    const dw::StartupSettings s = dw::ReadStartupSettings(ini);

    const std::string intervalText = ini.ReadString(dw::kSectionSettings, dw::kKeyInterval, "");
    Check(s.interval.has_value() == !intervalText.empty());
    if (s.interval) Check(*s.interval >= dw::kIntervalMin && *s.interval <= dw::kIntervalMax);
    const int typed = dw::ParseIntervalText(intervalText);
    Check(typed >= dw::kIntervalMin && typed <= dw::kIntervalMax);

    if (s.autoDelete) Check(!s.hidden && !s.autoHideEnabled);
    if (!s.autoDelete) Check(s.autoHideEnabled);
    auto value = [&ini](std::string_view key) { return ini.ReadString(dw::kSectionSettings, key, ""); };
    Check(s.autoDelete == (value(dw::kKeyAutoDelete) == "ON"));
    Check(dw::ReadFlag(ini, dw::kShowErrorsFlag) == (value(dw::kKeyShowErrors) == "ON"));
    Check(dw::ReadFlag(ini, dw::kMinimizeStartupFlag) == (value(dw::kKeyMinimizeStartup) == "ON"));
    if (s.hidden) Check(value(dw::kKeyHidden) == "ON");
    Check(dw::ReadFlag(ini, dw::kRefreshDrivesFlag) == (value(dw::kKeyRefreshDrives) != "OFF"));
    if (dw::ReadFlag(ini, dw::kMinimizeToSystemTrayFlag))
        Check(ini.ValueExists(dw::kSectionSettings, dw::kKeyMinimizeToSystemTray));
    Check(s.drive == value(dw::kKeyDrive));

    // Restoring ticks on a list of every letter: only ever ticks, and ticks exactly the stored letters.
    std::vector<dw::ReadyDrive> drives;
    for (char c = 'A'; c <= 'Z'; ++c) drives.push_back({c, ""});
    const std::string tickedBefore = "BDF";
    std::vector<dw::DriveRow> rows = dw::BuildRows(drives, tickedBefore, "QUARVEL");
    dw::ApplyStoredTicks(rows, ini);
    for (const dw::DriveRow& row : rows) {
        const bool stored = s.drive.find(row.Letter()) != std::string::npos;
        const bool before = tickedBefore.find(row.Letter()) != std::string::npos;
        Check(row.ticked == (stored || before));
        const std::string key(1, row.Letter());
        if (!ini.ValueExists(dw::kSectionFileLocations, key))
            Check(row.path == dw::DefaultFileLocation(row.Letter(), "QUARVEL"));
        else
            Check(row.path == ini.ReadString(dw::kSectionFileLocations, key, ""));
    }
    return 0;
}
