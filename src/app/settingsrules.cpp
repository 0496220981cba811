/*
 * Turns stored text into start-up settings and builds the restart script, working on values alone
 * without touching files or windows.
 */
#include "app/settingsrules.h"

#include <algorithm>

namespace dw {

// Clamped while still a long long, so a huge number ends at kIntervalMax instead of wrapping in
// the cast.
int ClampInterval(long long seconds) {
    return static_cast<int>(std::clamp<long long>(seconds, kIntervalMin, kIntervalMax));
}

// Text that is no number gives the minimum here, but kIntervalDefault when ReadStartupSettings
// finds it in the file.
int ParseIntervalText(std::string_view text) {
    std::optional<long long> value = ParseDecimal(text);
    return value ? ClampInterval(*value) : kIntervalMin;
}

StartupSettings ReadStartupSettings(const IniStore& ini) {
    auto read = [&ini](std::string_view key) { return ini.ReadString(kSectionSettings, key, ""); };
    auto isOn = [&read](std::string_view key) { return read(key) == kOn; };

    StartupSettings s;
    if (std::string text = read(kKeyInterval); !text.empty()) {
        std::optional<long long> value = ParseDecimal(text);
        s.interval = ClampInterval(value ? *value : kIntervalDefault);
    }
    s.autoDelete = isOn(kKeyAutoDelete);
    // Auto-delete wins: if both are stored as on, hidden reads as false and its menu item is
    // disabled, the same state AutoDeleteTemporaryFile1Click produces.
    s.hidden = isOn(kKeyHidden) && !s.autoDelete;
    s.autoHideEnabled = !s.autoDelete;
    s.showErrors = isOn(kKeyShowErrors);
    s.refreshDrives = read(kKeyRefreshDrives) != kOff;  // absent reads as "" and counts as on
    // Absent counts as off; any present value but "OFF", an empty one too, counts as on.
    s.minimizeToTray = ini.ValueExists(kSectionSettings, kKeyMinimizeToSystemTray) &&
                       read(kKeyMinimizeToSystemTray) != kOff;
    s.minimizeStartup = isOn(kKeyMinimizeStartup);
    s.languageFile = read(kKeyLanguageFile);
    s.drive = read(kKeyDrive);
    return s;
}

std::string StartBatText(const std::string& exePath, bool vistaOrLater) {
    std::string text =
        "@ECHO OFF\r\n"
        "ECHO This file was created automatically to restart the program.\r\n"
        "ECHO It is safe to delete this file.\r\n";
    // The pause gives the old instance time to end before the next line starts the new one.
    if (vistaOrLater) text += "timeout 1\r\n";
    text += "\"" + exePath + "\"\r\n";
    return text;
}

}  // namespace dw
