#include "settings/settingsrules.h"

#include <algorithm>

namespace dw {

// Clamps while still long long, so the narrowing cannot overflow: 5 gives 10, 3000000000 gives
// 9999.
int ClampInterval(long long seconds) {
    return static_cast<int>(std::clamp<long long>(seconds, kIntervalMin, kIntervalMax));
}

int ParseIntervalText(std::string_view text) { return ParseClamped(text, kIntervalMin, kIntervalMax); }

bool ReadFlag(const IniStore& ini, const FlagOption& flag) {
    const std::string value = ini.ReadString(kSectionSettings, flag.key, "");
    switch (flag.rule) {
    case FlagRule::OnlyOn: return value == kOn;
    case FlagRule::AllButOff: return value != kOff;  // absent reads as "" and counts as on
    case FlagRule::PresentButOff: return ini.ValueExists(kSectionSettings, flag.key) && value != kOff;
    }
    return false;
}

StartupSettings ReadStartupSettings(const IniStore& ini) {
    auto read = [&ini](std::string_view key) { return ini.ReadString(kSectionSettings, key, ""); };

    StartupSettings s;
    if (std::string text = read(kKeyInterval); !text.empty()) {
        std::optional<long long> value = ParseDecimal(text);
        s.interval = ClampInterval(value ? *value : kIntervalDefault);
    }
    s.autoDelete = read(kKeyAutoDelete) == kOn;
    s.hidden = ReadFlag(ini, kHiddenFlag) && !s.autoDelete;
    s.autoHideEnabled = !s.autoDelete;
    s.languageFile = read(kKeyLanguageFile);
    s.drive = read(kKeyDrive);
    return s;
}

bool IsPlainBatchPath(std::string_view path) {
    for (char c : path) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed.
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E || c == '%') return false;
    }
    return true;
}

std::string StartBatText(const std::string& exePath, std::string_view arguments) {
    std::string text =
        "@ECHO OFF\r\n"
        "ECHO This file was created automatically to restart the program.\r\n"
        "ECHO It is safe to delete this file.\r\n"
        "timeout 1\r\n";
    // "start" with an empty title: the batch file ends at once instead of waiting for the program.
    if (IsPlainBatchPath(exePath))
        text += "start \"\" \"" + exePath + "\"";
    else
        text += "start \"\" \"%" + std::string(kRestartExeVariable) + "%\"";
    if (!arguments.empty()) text += " " + std::string(arguments);
    return text + "\r\n";
}

}  // namespace dw
