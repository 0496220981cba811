#include "settings/settingsrules.h"

#include <algorithm>

namespace dw {

int ClampInterval(long long seconds) {
    return static_cast<int>(std::clamp<long long>(seconds, kIntervalMin, kIntervalMax));
}

int ParseIntervalText(std::string_view text) { return ParseClamped(text, kIntervalMin, kIntervalMax); }

StartupSettings ReadStartupSettings(const IniStore& ini) {
    auto read = [&ini](std::string_view key) { return ini.ReadString(kSectionSettings, key, ""); };
    auto isOn = [&read](std::string_view key) { return read(key) == kOn; };

    StartupSettings s;
    if (std::string text = read(kKeyInterval); !text.empty()) {
        std::optional<long long> value = ParseDecimal(text);
        s.interval = ClampInterval(value ? *value : kIntervalDefault);
    }
    s.autoDelete = isOn(kKeyAutoDelete);
    s.hidden = isOn(kKeyHidden) && !s.autoDelete;
    s.autoHideEnabled = !s.autoDelete;
    s.showErrors = isOn(kKeyShowErrors);
    s.refreshDrives = read(kKeyRefreshDrives) != kOff;  // absent reads as "" and counts as on
    // Absent counts as off; any present value but "OFF", an empty one too, counts as on.
    s.minimizeToTray = ini.ValueExists(kSectionSettings, kKeyMinimizeToSystemTray) &&
                       read(kKeyMinimizeToSystemTray) != kOff;
    s.minimizeStartup = isOn(kKeyMinimizeStartup);
    s.showWriteTimes = isOn(kKeyShowWriteTimes);
    s.languageFile = read(kKeyLanguageFile);
    s.drive = read(kKeyDrive);
    return s;
}

bool IsPlainBatchPath(std::string_view path) {
    for (char c : path) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b > 0x7E || c == '%') return false;
    }
    return true;
}

std::string StartBatText(const std::string& exePath) {
    std::string text =
        "@ECHO OFF\r\n"
        "ECHO This file was created automatically to restart the program.\r\n"
        "ECHO It is safe to delete this file.\r\n"
        "timeout 1\r\n";
    // "start" with an empty title: the batch file ends at once instead of waiting for the program.
    if (IsPlainBatchPath(exePath))
        text += "start \"\" \"" + exePath + "\"\r\n";
    else
        text += "start \"\" \"%" + std::string(kRestartExeVariable) + "%\"\r\n";
    return text;
}

}  // namespace dw
