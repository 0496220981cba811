// What start-up takes from the settings store, the names of the store's sections and keys, the
// interval's bounds, and the text of the restart batch file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/inifile.h"

namespace dw {

inline constexpr std::string_view kSettingsFileName = "settings.ini";
inline constexpr std::string_view kStartBatFileName = "start.bat";

// Sections.
inline constexpr std::string_view kSectionSettings = "Settings";
inline constexpr std::string_view kSectionFileLocations = "FileLocations";  // keys: drive letters

// Keys of section Settings.
inline constexpr std::string_view kKeyInterval = "Interval";
inline constexpr std::string_view kKeyHidden = "Hidden";
inline constexpr std::string_view kKeyAutoDelete = "AutoDelete";
inline constexpr std::string_view kKeyShowErrors = "ShowErrors";
inline constexpr std::string_view kKeyShowWriteTimes = "ShowWriteTimes";
inline constexpr std::string_view kKeyRefreshDrives = "RefreshDrives";
inline constexpr std::string_view kKeyMinimizeToSystemTray = "MinimizeToSystemTray";
inline constexpr std::string_view kKeyMinimizeStartup = "MinimizeStartup";
inline constexpr std::string_view kKeyPauseOnBattery = "PauseOnBattery";
inline constexpr std::string_view kKeyLanguageFile = "LanguageFile";
inline constexpr std::string_view kKeyDrive = "Drive";

// Flag values; compared case-sensitively.
inline constexpr std::string_view kOn = "ON";
inline constexpr std::string_view kOff = "OFF";
inline constexpr std::string_view FlagText(bool on) { return on ? kOn : kOff; }

// How start-up reads a flag: each key has its own rule for a missing value or any other string.
enum class FlagRule {
    OnlyOn,         // exactly "ON" is on; absent, empty and any other value is off
    AllButOff,      // anything but exactly "OFF" is on, absent included
    PresentButOff,  // present and not exactly "OFF" is on (empty included); absent is off
};

// A flag of section Settings: its key and its rule.
struct FlagOption {
    std::string_view key;
    FlagRule rule;
};

bool ReadFlag(const IniStore& ini, const FlagOption& flag);

// The plain toggles of the Options menu, each one tick stored as one flag. The main window's
// option table (app/options.cpp) gives each its menu item and what it switches.
inline constexpr FlagOption kMinimizeStartupFlag{kKeyMinimizeStartup, FlagRule::OnlyOn};
inline constexpr FlagOption kHiddenFlag{kKeyHidden, FlagRule::OnlyOn};
inline constexpr FlagOption kRefreshDrivesFlag{kKeyRefreshDrives, FlagRule::AllButOff};
inline constexpr FlagOption kMinimizeToSystemTrayFlag{kKeyMinimizeToSystemTray, FlagRule::PresentButOff};
inline constexpr FlagOption kShowErrorsFlag{kKeyShowErrors, FlagRule::OnlyOn};
inline constexpr FlagOption kShowWriteTimesFlag{kKeyShowWriteTimes, FlagRule::OnlyOn};
inline constexpr FlagOption kPauseOnBatteryFlag{kKeyPauseOnBattery, FlagRule::OnlyOn};

// Keep-awake interval in seconds.
inline constexpr int kIntervalMin = 10;
inline constexpr int kIntervalMax = 9999;
inline constexpr int kIntervalDefault = 30;

// Brings a value into kIntervalMin..kIntervalMax.
int ClampInterval(long long seconds);

// Text of the interval control: a decimal number (blanks around it allowed) is brought into range,
// anything else counts as kIntervalMin.
int ParseIntervalText(std::string_view text);

// What start-up reads besides the plain toggles (ReadFlag of the flags above).
struct StartupSettings {
    // Set only when Interval is present and not empty: its number (kIntervalDefault when it is not
    // one), brought into range.
    std::optional<int> interval;
    // Auto-Delete and Auto-Hide: Auto-Delete on unticks and disables Auto-Hide, whatever Hidden says.
    bool hidden = false;          // Auto-Hide ticked: kHiddenFlag, and not autoDelete
    bool autoDelete = false;      // exactly "ON"
    bool autoHideEnabled = true;  // false when autoDelete
    std::string languageFile;     // as stored, empty when absent
    std::string drive;            // letters of the ticked drives, as stored
};

StartupSettings ReadStartupSettings(const IniStore& ini);

// The restart batch file (start.bat): five lines, each ended by CR LF, the last one `start ""`
// and the executable's path between double quotes, so that the batch file ends once the program
// has started. The batch interpreter reads the file in the console's
// code page and expands "%" in it, so only a plain path (printable ASCII without "%") can stand in
// the file as it is; any other path is handed over in the environment variable below instead, and
// the last line names that variable. UTF-8: the caller converts the text to the ANSI code page.
inline constexpr std::string_view kRestartExeVariable = "DRIVEWAKE_RESTART_EXE";
bool IsPlainBatchPath(std::string_view path);
// `arguments` (none when empty) follow the path on the last line.
std::string StartBatText(const std::string& exePath, std::string_view arguments = {});

// The argument with which a restart starts the new instance when the write cycle was running: it
// comes back running, its first cycle at once. Only the restart passes it; any letter case.
inline constexpr std::string_view kResumeSwitch = "/resume";

}  // namespace dw
