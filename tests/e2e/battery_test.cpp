// Pause on Battery Power in the running program: on battery power a cycle writes nothing and the
// status bar says so; back on mains the next cycle writes. The program sees a power state of the
// test's making: tests/e2e/fixtures/fakepower.sh runs this test in a mount namespace of its own
// over a fake /sys/class/power_supply, which Wine reads in the program's own process.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/mainids.h"
#include "driver.h"
#include "mainwindow.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::Narrow;

constexpr wchar_t kDefaultFile[] = L"QUARVEL\\Drivewake.txt";
constexpr DWORD kCycleMs = 15000;  // one 10-second interval and some slack
constexpr DWORD kAtOnceMs = 2000;  // a change that must not wait for the next cycle
const std::wstring kPaused = L"Paused: on battery power";

// The fake power folder of fakepower.sh, as a Windows path (Wine's Z: is the root); the reason
// when there is none.
struct FakePower {
    std::wstring folder;
    std::string unavailable;

    static FakePower FromEnvironment() {
        FakePower power;
        wchar_t buffer[1024] = L"";
        if (GetEnvironmentVariableW(L"DW_FAKE_POWER_UNAVAILABLE", buffer, 1024) > 0) {
            power.unavailable = Narrow(buffer);
        } else if (DWORD n = GetEnvironmentVariableW(L"DW_FAKE_POWER", buffer, 1024); n > 0 && n < 1024) {
            power.folder = L"Z:" + std::wstring(buffer);
            for (wchar_t& c : power.folder)
                if (c == L'/') c = L'\\';
        } else {
            power.unavailable = "not run through tests/e2e/fixtures/fakepower.sh";
        }
        return power;
    }

    // Mains on (AC online 1) or off (0): the system reports battery power then.
    bool Mains(bool on) const { return WriteFileBytes(folder + L"\\AC\\online", on ? "1\n" : "0\n"); }
};

// What Windows sends when the power source changes (Wine sends nothing).
void BroadcastPowerChange(const AppProcess& app) {
    PostMessageW(app.MainWindow(), WM_POWERBROADCAST, PBT_APMPOWERSTATUSCHANGE, 0);
}

TEST(PauseOnBatteryTest, BatteryPowerPausesTheWritesAndMainsBringsThemBack) {
    const FakePower power = FakePower::FromEnvironment();
    if (power.folder.empty()) GTEST_SKIP() << "no fake power state: " << power.unavailable;
    ASSERT_TRUE(power.Mains(true));

    WineDrive backup(L'D', "backup");
    AppProcess::Options options;
    options.settingsIni = "[Settings]\r\nDrive=D\r\nInterval=10\r\nPauseOnBattery=ON\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, L'D'));
    HWND start = StartButton(app);
    const std::wstring file = backup.Path(kDefaultFile);

    // On mains the cycle writes as ever.
    ASSERT_TRUE(ClickButton(start));
    const std::wstring firstStamp = app.Status();
    ASSERT_NE(firstStamp, L"");
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(file) == Narrow(firstStamp) + "\r\n"; }, 3000));
    ULONGLONG written = LastWriteTime(file);

    // On battery the next cycle writes nothing and says so; the timer goes on.
    ASSERT_TRUE(power.Mains(false));
    ASSERT_TRUE(WaitFor([&] { return app.Status() == kPaused; }, kCycleMs))
        << "no pause within " << kCycleMs << " ms; status " << Narrow(app.Status());
    EXPECT_EQ(LastWriteTime(file), written) << "a cycle on battery power wrote";
    EXPECT_EQ(WindowText(start), L"STOP");

    // Mains again: the next cycle writes.
    ASSERT_TRUE(power.Mains(true));
    ASSERT_TRUE(WaitFor([&] { return LastWriteTime(file) != written; }, kCycleMs)) << "no write back on mains";
    std::wstring stamp;
    ASSERT_TRUE(WaitFor([&] { return (stamp = app.Status()) != kPaused && !stamp.empty(); }, 3000));
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(file) == Narrow(stamp) + "\r\n"; }, 3000));
    written = LastWriteTime(file);

    // Told of a change, the window shows it at once, not at the next cycle: paused, and then the
    // latest write again.
    ASSERT_TRUE(power.Mains(false));
    BroadcastPowerChange(app);
    EXPECT_TRUE(WaitFor([&] { return app.Status() == kPaused; }, kAtOnceMs)) << Narrow(app.Status());
    ASSERT_TRUE(power.Mains(true));
    BroadcastPowerChange(app);
    EXPECT_TRUE(WaitFor([&] { return app.Status() == stamp; }, kAtOnceMs)) << Narrow(app.Status());
    EXPECT_EQ(LastWriteTime(file), written) << "the power change wrote by itself";

    // Stop and Start work as ever; Start on battery power pauses at once and writes nothing.
    ASSERT_TRUE(ClickButton(start));
    EXPECT_EQ(WindowText(start), L"Start");
    EXPECT_EQ(app.Status(), L"");
    ASSERT_TRUE(power.Mains(false));
    ASSERT_TRUE(ClickButton(start));
    EXPECT_EQ(WindowText(start), L"STOP");
    EXPECT_EQ(app.Status(), kPaused);
    EXPECT_EQ(LastWriteTime(file), written);

    // With the option off the same battery power writes at once.
    ASSERT_TRUE(app.SendCommand(mainids::PauseOnBattery1));
    EXPECT_EQ(app.Setting("PauseOnBattery"), std::optional<std::string>("OFF"));
    ASSERT_TRUE(ClickButton(start));  // Stop
    ASSERT_TRUE(ClickButton(start));  // Start
    stamp = app.Status();
    EXPECT_NE(stamp, kPaused);
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(file) == Narrow(stamp) + "\r\n"; }, 3000));
    ASSERT_TRUE(power.Mains(true));
}

}  // namespace
}  // namespace dw::e2e
