#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/inifile.h"
#include "settings/settingsrules.h"

namespace dw {
namespace {

// What start-up makes of the [Settings] section: one row per file, the expected outcome beside it.
// The plain toggles are read through the flags of the main window's option table.
struct StartupCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> keys;  // key, value in [Settings]
    std::optional<int> interval;
    bool hidden, autoDelete, autoHideEnabled, showErrors, refreshDrives, minimizeToTray, minimizeStartup, showWriteTimes,
        pauseOnBattery;
};

const StartupCase kStartupCases[] = {
    // what                          keys                                   interval      hid    del    hideEn showE  refr   tray   minS   writeT pause
    {"no file",                      {},                                     std::nullopt, false, false, true,  false, true,  false, false, false, false},
    {"interval in range",            {{"Interval", "45"}},                   45,           false, false, true,  false, true,  false, false, false, false},
    {"interval not a number",        {{"Interval", "abc"}},                  30,           false, false, true,  false, true,  false, false, false, false},
    {"interval below range",         {{"Interval", "5"}},                    10,           false, false, true,  false, true,  false, false, false, false},
    {"interval negative",            {{"Interval", "-40"}},                  10,           false, false, true,  false, true,  false, false, false, false},
    {"interval above range",         {{"Interval", "20000"}},                9999,         false, false, true,  false, true,  false, false, false, false},
    {"interval past 64 bits",        {{"Interval", "99999999999999999999"}}, 9999,         false, false, true,  false, true,  false, false, false, false},
    {"interval hex is no number",    {{"Interval", "0x20"}},                 30,           false, false, true,  false, true,  false, false, false, false},
    {"interval empty",               {{"Interval", ""}},                     std::nullopt, false, false, true,  false, true,  false, false, false, false},
    {"interval blank is no number",  {{"Interval", " "}},                    30,           false, false, true,  false, true,  false, false, false, false},
    {"all flags ON",                 {{"Hidden", "ON"}, {"ShowErrors", "ON"}, {"RefreshDrives", "ON"},
                                      {"MinimizeToSystemTray", "ON"}, {"MinimizeStartup", "ON"}, {"ShowWriteTimes", "ON"},
                                      {"PauseOnBattery", "ON"}},
                                                                             std::nullopt, true,  false, true,  true,  true,  true,  true,  true,  true},
    {"all flags OFF",                {{"Hidden", "OFF"}, {"AutoDelete", "OFF"}, {"ShowErrors", "OFF"}, {"RefreshDrives", "OFF"},
                                      {"MinimizeToSystemTray", "OFF"}, {"MinimizeStartup", "OFF"}, {"ShowWriteTimes", "OFF"},
                                      {"PauseOnBattery", "OFF"}},
                                                                             std::nullopt, false, false, true,  false, false, false, false, false, false},
    {"lower-case values",            {{"Hidden", "on"}, {"AutoDelete", "on"}, {"ShowErrors", "on"}, {"RefreshDrives", "off"},
                                      {"MinimizeToSystemTray", "off"}, {"MinimizeStartup", "on"}, {"ShowWriteTimes", "on"},
                                      {"PauseOnBattery", "on"}},
                                                                             std::nullopt, false, false, true,  false, true,  true,  false, false, false},
    {"other words",                  {{"Hidden", "yes"}, {"RefreshDrives", "no"}, {"MinimizeToSystemTray", "yes"},
                                      {"MinimizeStartup", "1"}, {"PauseOnBattery", "yes"}},
                                                                             std::nullopt, false, false, true,  false, true,  true,  false, false, false},
    {"empty values",                 {{"ShowErrors", ""}, {"RefreshDrives", ""}, {"MinimizeToSystemTray", ""}, {"ShowWriteTimes", ""},
                                      {"PauseOnBattery", ""}},
                                                                             std::nullopt, false, false, true,  false, true,  true,  false, false, false},
    {"padded ON is not ON",          {{"Hidden", " ON"}, {"RefreshDrives", "OFF "}, {"ShowWriteTimes", " ON"}, {"PauseOnBattery", "ON "}},
                                                                             std::nullopt, false, false, true,  false, true,  false, false, false, false},
    {"auto-delete overrides hidden", {{"Hidden", "ON"}, {"AutoDelete", "ON"}},
                                                                             std::nullopt, false, true,  false, false, true,  false, false, false, false},
};

TEST(StartupSettings, EachKeyFollowsItsOwnRule) {
    for (const StartupCase& c : kStartupCases) {
        SCOPED_TRACE(c.what);
        IniStore ini;
        for (const auto& [key, value] : c.keys) ini.WriteString(kSectionSettings, key, value);
        // Read back from the file text, so that the rules see what start-up sees.
        const IniStore stored = IniStore::Parse(ini.Serialize());
        const StartupSettings s = ReadStartupSettings(stored);
        EXPECT_EQ(s.interval, c.interval);
        EXPECT_EQ(s.hidden, c.hidden);
        EXPECT_EQ(s.autoDelete, c.autoDelete);
        EXPECT_EQ(s.autoHideEnabled, c.autoHideEnabled);
        EXPECT_EQ(ReadFlag(stored, kShowErrorsFlag), c.showErrors);
        EXPECT_EQ(ReadFlag(stored, kRefreshDrivesFlag), c.refreshDrives);
        EXPECT_EQ(ReadFlag(stored, kMinimizeToSystemTrayFlag), c.minimizeToTray);
        EXPECT_EQ(ReadFlag(stored, kMinimizeStartupFlag), c.minimizeStartup);
        EXPECT_EQ(ReadFlag(stored, kShowWriteTimesFlag), c.showWriteTimes);
        EXPECT_EQ(ReadFlag(stored, kPauseOnBatteryFlag), c.pauseOnBattery);
    }
}

TEST(StartupSettings, StringsComeThroughUnchangedAndKeysIgnoreCase) {
    // The literal is split after \xA7 because a hex escape takes in every hex digit that follows;
    // unsplit, the "e" of "e.lang.txt" would become part of the escape.
    const IniStore ini = IniStore::Parse(
        "[settings]\r\nlanguagefile=T\xC3\xBCrk\xC3\xA7" "e.lang.txt\r\ndrive=CE\r\nINTERVAL=120\r\n"
        "[Other]\r\nHidden=ON\r\n");
    const StartupSettings s = ReadStartupSettings(ini);
    EXPECT_EQ(s.languageFile, "T\xC3\xBCrk\xC3\xA7" "e.lang.txt");
    EXPECT_EQ(s.drive, "CE");
    EXPECT_EQ(s.interval, 120);
    EXPECT_FALSE(s.hidden);  // a key of another section does not count
}

TEST(IntervalText, NonNumberCountsAsMinimumAndRangeIsClamped) {
    // Unlike the stored key, where "abc" gives 30, text that is no number gives the minimum 10
    // here, and so does empty text. Blanks around a number are allowed, so " 120 " is 120, and a
    // number too long for 64 bits still ends at 9999.
    const std::pair<const char*, int> cases[] = {
        {"30", 30}, {" 120 ", 120}, {"10", 10}, {"9999", 9999}, {"9", 10}, {"0", 10}, {"-5", 10},
        {"10000", 9999}, {"99999999999999999999999", 9999}, {"", 10}, {"abc", 10}, {"12a", 10}, {"$FF", 10},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseIntervalText(text), expected) << '"' << text << '"';
    EXPECT_EQ(ClampInterval(-1), 10);
    EXPECT_EQ(ClampInterval(10000), 9999);
    EXPECT_EQ(ClampInterval(500), 500);
}

TEST(StartBat, FiveLinesWithThePlainPathOrTheVariableThatHoldsIt) {
    const std::string head =
        "@ECHO OFF\r\n"
        "ECHO This file was created automatically to restart the program.\r\n"
        "ECHO It is safe to delete this file.\r\n"
        "timeout 1\r\n";
    const std::string plain = "C:\\Program Files (x86)\\QUARVEL\\Drivewake\\dvwake.exe";
    EXPECT_EQ(StartBatText(plain), head + "start \"\" \"" + plain + "\"\r\n");
    // Letters outside ASCII change with the console's code page, and "%" would be expanded.
    for (const char* path : {"C:\\Users\\Jos\xC3\xA9\\Drive wake\\dvwake.exe", "C:\\100%\\dvwake.exe",
                             "C:\\tab\there\\dvwake.exe"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsPlainBatchPath(path));
        EXPECT_EQ(StartBatText(path), head + "start \"\" \"%DRIVEWAKE_RESTART_EXE%\"\r\n");
    }
    EXPECT_TRUE(IsPlainBatchPath("C:\\a b (x86)\\&^!;,=+'~#@$\\dvwake.exe"));
    // A restart of a running cycle passes the resume switch behind the path, either way.
    EXPECT_EQ(StartBatText(plain, kResumeSwitch), head + "start \"\" \"" + plain + "\" /resume\r\n");
    EXPECT_EQ(StartBatText("C:\\100%\\dvwake.exe", kResumeSwitch),
              head + "start \"\" \"%DRIVEWAKE_RESTART_EXE%\" /resume\r\n");
}

}  // namespace
}  // namespace dw
