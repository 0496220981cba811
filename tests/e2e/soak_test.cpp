// Weeks of running, in minutes: the real program writes every 10 seconds (the shortest interval a
// user can set) to three drives, one of which comes and goes, while every dialog is opened and
// closed, every option of the Options menu is changed through the menu and the file options take
// turns. After a warm-up and at the end the test reads what the program holds (kernel handles,
// windows, threads, GDI objects, menus, memory) and fails when anything grew beyond a small
// bound. It also takes the time of every write and fails when one comes more than a couple of
// seconds late.
//
// A second test (SoakSlowDrive) runs cycles with a drive whose writes are slow, slower than the
// interval or failing, and fails as the first does when anything grew.
//
// The counts come from the environment, so that bench/soak.sh can run the same soak at full
// length: DW_SOAK_ROUNDS (openings of each dialog, default 5), DW_SOAK_CYCLES (write cycles of the
// cycle phase, default 8), DW_SOAK_IDLE (seconds of idle at the end, default 0),
// DW_SOAK_RAIN_MS (how long the about box's rain runs each time, default 2000) and
// DW_SOAK_SLOW_CYCLES (cycles with the slow drive, default 6). Every figure is printed on a line
// that starts with "soak: ".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../common/runkey.h"
#include "../online/testservice.h"
#include "about/aboutids.h"
#include "app/mainids.h"
#include "driver.h"
#include "figures.h"
#include "online/feedbackids.h"
#include "online/newversionids.h"
#include "slowdrive.h"

namespace dw::e2e {
namespace {

namespace about = dw::aboutids;
namespace fid = dw::feedbackids;
namespace newver = dw::newversionids;

constexpr ULONGLONG kIntervalMs = 10000;  // the shortest interval a user can set
constexpr DWORD kDialogMs = 10000;        // a dialog appearing or going
constexpr DWORD kSettingMs = 3000;        // a menu choice reaching settings.ini or the registry
constexpr wchar_t kUpdateStoreKey[] = L"Software\\QUARVEL\\Drivewake";
constexpr wchar_t kKeepAwakeFile[] = L"QUARVEL\\Drivewake.txt";

// What the program may hold at the end beyond what it held after the warm-up. Kernel handles and
// GDI objects: a couple, for what Wine or the C++ runtime may make once at a later moment (the
// warm-up goes through every path it can to have that made before); windows, threads and menus:
// none; memory: what the heap may settle to, far below what one leaked object per cycle or per
// opening adds up to over a long run.
constexpr long kMaxHandleGrowth = 2;
constexpr long kMaxWindowGrowth = 0;
constexpr long kMaxThreadGrowth = 0;
constexpr long kMaxGdiGrowth = 2;
constexpr long kMaxMenuGrowth = 0;
// Wine keeps every window DC it made for reuse, each with a region (see guicount.cpp): the cache
// grows, a DC at a time, to the most DCs the program ever had in use at once, and never shrinks.
// Its growth is bounded on its own; the DC and the region of each new entry do not count above.
constexpr long kMaxCachedDcGrowth = 6;
constexpr long long kMegabyte = 1024 * 1024;
constexpr long long kMaxWorkingSetGrowth = 4 * kMegabyte;
constexpr long long kMaxPagefileGrowth = 2 * kMegabyte;
// A keep-awake write may come this much later than its place in the fixed 10-second schedule.
constexpr ULONGLONG kMaxLatenessMs = 2000;

int EnvironmentNumber(const char* name, int fallback) {
    char text[32] = "";
    DWORD n = GetEnvironmentVariableA(name, text, sizeof text);
    if (n == 0 || n >= sizeof text) return fallback;
    try {
        return std::max(0, std::stoi(text));
    } catch (const std::exception&) {
        return fallback;
    }
}

struct Plan {
    int rounds = EnvironmentNumber("DW_SOAK_ROUNDS", 5);
    int cycles = EnvironmentNumber("DW_SOAK_CYCLES", 8);
    int idleSeconds = EnvironmentNumber("DW_SOAK_IDLE", 0);
    DWORD rainMs = static_cast<DWORD>(EnvironmentNumber("DW_SOAK_RAIN_MS", 2000));
};

void Report(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::printf("soak: ");
    std::vprintf(format, args);
    std::printf("\n");
    std::fflush(stdout);
    va_end(args);
}

// Growth per `units` of something, e.g. per opening: "+0.00 handles, +0.00 windows, ...".
std::string PerUnit(const ProcessFigures& g, double units) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "%+.2f handles, %+.2f windows, %+.2f threads, %+.2f GDI, %+.2f menus, %+.1f KB working set, "
                  "%+.1f KB pagefile",
                  g.kernelHandles / units, g.windows / units, g.threads / units, g.gdiObjects / units, g.menus / units,
                  static_cast<double>(g.workingSet) / 1024.0 / units, static_cast<double>(g.pagefileUsage) / 1024.0 / units);
    return text;
}

// Growth between two readings per `units` of what happened in between, and what is new.
void ReportGrowth(const std::string& what, const ProcessFigures& before, const ProcessFigures& after, double units) {
    Report("%s: %s", what.c_str(), PerUnit(Growth(before, after), units).c_str());
    const std::string held = NewHoldings(before, after);
    if (!held.empty()) Report("  %s", held.c_str());
}

// Last-write time of a file or folder in milliseconds (FILETIME scale), nullopt when it is absent.
// Reads the directory entry only: the file is never opened, so the program's write (which wants
// the file to itself) can never meet a handle of the test.
std::optional<ULONGLONG> LastWriteMs(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return ((ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime) / 10000;
}

ULONGLONG NowMs() {
    FILETIME now{};
    GetSystemTimePreciseAsFileTime(&now);
    return ((ULONGLONG{now.dwHighDateTime} << 32) | now.dwLowDateTime) / 10000;
}

// Takes the time of every keep-awake write to one drive, from a thread of its own: the file's
// last-write time, or its folder's when the file was deleted after the write (Auto-Delete). The
// two times of one cycle (file written, then deleted) lie milliseconds apart; writes lie an
// interval apart.
class WriteWatch {
public:
    WriteWatch(std::wstring file, std::wstring folder) : file_(std::move(file)), folder_(std::move(folder)) {
        last_ = Latest();
        thread_ = std::thread([this] { Run(); });
    }
    ~WriteWatch() {
        stop_ = true;
        thread_.join();
    }
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_.size();
    }
    std::vector<ULONGLONG> Times() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return times_;
    }

private:
    ULONGLONG Latest() const { return std::max(LastWriteMs(file_).value_or(0), LastWriteMs(folder_).value_or(0)); }
    void Run() {
        while (!stop_) {
            const ULONGLONG latest = Latest();
            if (latest > last_ + kIntervalMs / 2) {
                std::lock_guard<std::mutex> lock(mutex_);
                times_.push_back(latest);
            }
            if (latest > last_) last_ = latest;
            Sleep(50);  // polls: the times themselves come from the file system
        }
    }

    std::wstring file_, folder_;
    ULONGLONG last_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<ULONGLONG> times_;
    std::thread thread_;
};

// How late writes came against a fixed schedule of one write per interval: each write's place in
// the schedule is its distance from the first write in whole intervals, and the schedule starts
// where the earliest of all writes puts it. Reported for the writes between `from` and `to`.
struct Lateness {
    ULONGLONG largestMs = 0;     // the latest write, against the schedule
    ULONGLONG longestGapMs = 0;  // the longest time between two writes
};

Lateness LatenessOf(const std::vector<ULONGLONG>& times, ULONGLONG from, ULONGLONG to) {
    Lateness result;
    if (times.empty()) return result;
    const auto interval = static_cast<long long>(kIntervalMs);
    auto offset = [&](ULONGLONG t) {
        const long long since = static_cast<long long>(t - times.front());
        return since - (since + interval / 2) / interval * interval;
    };
    long long earliest = 0;
    for (ULONGLONG t : times) earliest = std::min(earliest, offset(t));
    std::optional<ULONGLONG> previous;
    for (ULONGLONG t : times) {
        if (t < from || t > to) continue;
        result.largestMs = std::max(result.largestMs, static_cast<ULONGLONG>(offset(t) - earliest));
        if (previous) result.longestGapMs = std::max(result.longestGapMs, t - *previous);
        previous = t;
    }
    return result;
}

HWND OnlyChildOfClass(HWND parent, const std::wstring& className) {
    std::vector<HWND> found = ChildrenOfClass(parent, className);
    return found.size() == 1 ? found.front() : nullptr;
}

HWND Required(HWND window, const std::string& what) {
    if (!window) throw std::runtime_error("no " + what);
    return window;
}

// A dialog as a user opens and closes it.
struct Dialog {
    const char* name;
    std::function<HWND()> open;         // returns the shown dialog
    std::function<void(HWND)> close;
    bool destroyed;                     // closing destroys it (the update popup only hides)
    DWORD dwellMs = 0;                  // how long it stays open
};

void OpenAndClose(const Dialog& dialog) {
    HWND window = Required(dialog.open(), std::string(dialog.name) + " opened");
    if (dialog.dwellMs) Sleep(dialog.dwellMs);  // the about box's rain runs this long
    dialog.close(window);
    auto closed = [&] { return dialog.destroyed ? !IsWindow(window) : !IsWindowVisible(window); };
    if (!WaitFor(closed, kDialogMs)) throw std::runtime_error(std::string(dialog.name) + " did not close");
}

class SoakTest : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kUpdateStoreKey);  // the popup comes only a few times a day
        test::ForgetServiceRequests();
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, kUpdateStoreKey); }

    std::vector<Dialog> Dialogs(AppProcess& app, HWND popup, const Plan& plan) {
        const DWORD pid = app.Pid();
        HWND popupClose = Required(
            GetDlgItem(GetDlgItem(GetDlgItem(popup, newver::Panel1), newver::Panel3), newver::Button1),
            "close button on the update popup");
        return {
            {"language dialog",
             [&app, pid] {
                 app.PostCommand(mainids::Language2);
                 return FindTopWindow(pid, L"TTranslateForm", L"", kDialogMs);
             },
             [](HWND w) { PostKey(Required(OnlyChildOfClass(w, L"ComboBox"), "language list"), VK_ESCAPE); }, true},
            {"feedback dialog",
             [&app, pid] {
                 app.PostCommand(mainids::SendFeedback2);
                 return FindTopWindow(pid, fid::kClass, L"", kDialogMs);
             },
             [](HWND w) { PostKey(Required(FindControl(w, fid::Memo1), "feedback message box"), VK_ESCAPE); }, true},
            {"about box",
             [&app, pid] {
                 app.PostCommand(mainids::About2);
                 return FindTopWindow(pid, about::kClass, L"", kDialogMs);
             },
             [](HWND w) { PostKey(Required(FindControl(w, about::BitBtn1), "OK of the about box"), VK_ESCAPE); }, true,
             plan.rainMs},
            {"file location dialog",
             [&app, pid] {
                 app.PostCommand(mainids::ChangeFileLocation1);
                 return FindTopWindow(pid, L"TFormEdit", L"", kDialogMs);
             },
             [](HWND w) { PressButton(w, IDCANCEL); }, true},
            {"update popup",
             [popup] {
                 ShowWindow(popup, SW_SHOWNOACTIVATE);
                 return WaitFor([popup] { return IsWindowVisible(popup) != FALSE; }, kDialogMs) ? popup : nullptr;
             },
             [popupClose](HWND) { PostClick(popupClose); }, false},
        };
    }

    // Chooses an item of the Options menu with the keyboard and waits for what it stores.
    static void Choose(const AppProcess& app, MenuPlace place, const std::function<bool()>& stored, const char* what) {
        app.ChooseMenuItem(place);
        if (!WaitFor(stored, kSettingMs)) throw std::runtime_error(std::string("choosing ") + what + " stored nothing");
    }
    static std::function<bool()> Stores(const AppProcess& app, const char* key, const char* value) {
        return [&app, key, value] { return app.Setting(key) == value; };
    }

    // Every option of the Options menu on and off again (Reset to Defaults aside: it restarts).
    static void ToggleEveryOption(const AppProcess& app) {
        Choose(app, menu::Autostartatstartup1, [] { return winebed::RunValueExists(); }, "Auto Run at Startup");
        Choose(app, menu::StartMinimized1, Stores(app, "MinimizeStartup", "ON"), "Minimize at Startup");
        Choose(app, menu::StartMinimized1, Stores(app, "MinimizeStartup", "OFF"), "Minimize at Startup");
        Choose(app, menu::Autostartatstartup1, [] { return !winebed::RunValueExists(); }, "Auto Run at Startup");
        for (auto [place, key, name] : {std::tuple{menu::AutoHideTemporaryFile1, "Hidden", "Auto-Hide"},
                                        std::tuple{menu::AutoDeleteTemporaryFile1, "AutoDelete", "Auto-Delete"},
                                        std::tuple{menu::MinimizetoSystemTray1, "MinimizeToSystemTray", "Minimize to Tray"},
                                        std::tuple{menu::ShowErrors1, "ShowErrors", "Show Errors"},
                                        std::tuple{menu::PauseOnBattery1, "PauseOnBattery", "Pause on Battery Power"},
                                        std::tuple{menu::ShowWriteTimes1, "ShowWriteTimes", "Show Write Times"}}) {
            Choose(app, place, Stores(app, key, "ON"), name);
            Choose(app, place, Stores(app, key, "OFF"), name);
        }
        Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "OFF"), "Auto-Refresh");
        Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "ON"), "Auto-Refresh");
    }

    // Waits for the next keep-awake write.
    static void NextWrite(const WriteWatch& watch) {
        const size_t seen = watch.Count();
        if (!WaitFor([&] { return watch.Count() > seen; }, static_cast<DWORD>(3 * kIntervalMs)))
            throw std::runtime_error("no keep-awake write within three intervals");
    }

    winebed::RunValueCleaner runValue_;
    WineDrive d_{L'D', "soak1"};  // comes and goes
    WineDrive e_{L'E', "soak2"};
    WineDrive f_{L'F', "soak3"};
};

TEST_F(SoakTest, LongRunLeavesNothingBehindAndWritesOnTime) {
    const Plan plan;
    Report("plan: %d openings of each dialog, %d write cycles, %d s idle, rain %lu ms", plan.rounds, plan.cycles,
           plan.idleSeconds, static_cast<unsigned long>(plan.rainMs));
    AppProcess::Options options;
    options.buildCopy = L"loopback";  // the update check answers with a newer version: the popup comes
    options.settingsIni = "[Settings]\r\nDrive=DEF\r\nInterval=10\r\n";
    AppProcess app(options);
    ListView list = app.DriveList();
    // After a drive came back the list shows it within a second, ticked again from settings.ini.
    auto allTicked = [&] {
        for (wchar_t letter : {L'D', L'E', L'F'}) {
            int row = list.FindDriveRow(letter);
            if (row < 0 || !list.IsChecked(row)) return false;
        }
        return true;
    };
    // D goes: with Auto-Refresh on its row goes too; with it off the row stays, and each cycle's
    // write to D fails until D is back.
    auto unmapD = [&](bool listed) {
        d_.Unmap();
        if (!listed && !WaitFor([&] { return list.FindDriveRow(L'D') < 0; }, 5000))
            throw std::runtime_error("D: is still listed");
    };
    auto remapD = [&] {
        d_.Remap();
        if (!WaitFor(allTicked, 5000)) throw std::runtime_error("D: is not listed ticked again");
    };
    ASSERT_TRUE(WaitFor(allTicked, 5000)) << "drives D, E and F are not listed ticked";

    // Start: the first cycle runs in the click, the timer takes over from there.
    ASSERT_TRUE(ClickButton(app.Control(mainids::BitBtn1)));
    ASSERT_EQ(WindowText(app.Control(mainids::BitBtn1)), L"STOP");
    // F is the last row: once F is written, the cycle has done D and E.
    WriteWatch watch(f_.Path(kKeepAwakeFile), f_.Path(L"QUARVEL"));
    const ULONGLONG started = NowMs();

    // The update popup shows once about a second after start-up and closes itself some seconds
    // later; later it is shown again from here, as often as the other dialogs are opened.
    HWND popup = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            popup = FirstTopWindow(
                [&](HWND w) { return WindowPid(w) == app.Pid() && ClassName(w) == newver::kClass; });
            return popup && IsWindowVisible(popup);
        },
        20000))
        << "no update popup";
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }, 20000)) << "the update popup stays";

    const std::vector<Dialog> dialogs = Dialogs(app, popup, plan);
    auto selectFirstRow = [&] {
        list.ClickRow(0);  // the file location dialog is for the selected row
        if (!WaitFor([&] { return list.SelectedRow() == 0; }, 3000)) throw std::runtime_error("no row selected");
    };

    // ---- warm-up: every path once or more, so that what is made once per run is made ----
    // A cycle with each file option. In the first one the write to D fails: D is gone while the
    // list still shows it (Auto-Refresh is off). The first exception a program of this build throws
    // makes two semaphores of the C++ runtime's that stay for the life of the process. Then D goes
    // and comes back with the list following it.
    Choose(app, menu::AutoHideTemporaryFile1, Stores(app, "Hidden", "ON"), "Auto-Hide");
    Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "OFF"), "Auto-Refresh");
    unmapD(true);
    NextWrite(watch);
    remapD();
    Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "ON"), "Auto-Refresh");
    Choose(app, menu::AutoDeleteTemporaryFile1, Stores(app, "AutoDelete", "ON"), "Auto-Delete");
    NextWrite(watch);
    unmapD(false);
    remapD();
    Choose(app, menu::AutoDeleteTemporaryFile1, Stores(app, "AutoDelete", "OFF"), "Auto-Delete");
    NextWrite(watch);
    selectFirstRow();
    for (const Dialog& dialog : dialogs)
        for (int i = 0; i < 2; ++i) OpenAndClose(dialog);
    ToggleEveryOption(app);
    NextWrite(watch);
    app.Settle();
    const ProcessFigures baseline = ReadFigures(app.Pid());
    Report("after the warm-up: %s", Describe(baseline).c_str());

    // ---- every dialog opened and closed, while the cycle writes ----
    const ULONGLONG dialogsFrom = NowMs();
    for (const Dialog& dialog : dialogs) {
        if (plan.rounds == 0) break;
        const ProcessFigures before = ReadFigures(app.Pid());
        for (int i = 0; i < plan.rounds; ++i) OpenAndClose(dialog);
        app.Settle();
        ReportGrowth(std::string(dialog.name) + ", per opening and closing", before, ReadFigures(app.Pid()), plan.rounds);
    }
    const ULONGLONG dialogsTo = NowMs();

    // ---- every option of the Options menu, through the menu ----
    {
        const ProcessFigures before = ReadFigures(app.Pid());
        ToggleEveryOption(app);
        app.Settle();
        ReportGrowth("options, per round of every option on and off", before, ReadFigures(app.Pid()), 1);
    }

    // ---- write cycles: each file option in turn, drive D coming and going ----
    // D is gone for two cycles of every four; every other time Auto-Refresh is off meanwhile, so
    // that the cycles try D and fail.
    {
        const ProcessFigures before = ReadFigures(app.Pid());
        const ULONGLONG cyclesFrom = NowMs();
        bool listedWhileGone = false;
        for (int done = 0; done < plan.cycles; ++done) {
            if (done == plan.cycles / 3)
                Choose(app, menu::AutoHideTemporaryFile1, Stores(app, "Hidden", "ON"), "Auto-Hide");
            if (done == 2 * plan.cycles / 3)
                Choose(app, menu::AutoDeleteTemporaryFile1, Stores(app, "AutoDelete", "ON"), "Auto-Delete");
            if (done % 4 == 1) {
                listedWhileGone = done % 8 == 5;
                if (listedWhileGone)
                    Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "OFF"), "Auto-Refresh");
                unmapD(listedWhileGone);
            }
            if (done % 4 == 3) {
                remapD();
                if (listedWhileGone)
                    Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "ON"), "Auto-Refresh");
            }
            NextWrite(watch);
        }
        Choose(app, menu::AutoDeleteTemporaryFile1, Stores(app, "AutoDelete", "OFF"), "Auto-Delete");
        if (!d_.Mapped()) {
            remapD();
            if (listedWhileGone)
                Choose(app, menu::RefreshDeviceList1, Stores(app, "RefreshDrives", "ON"), "Auto-Refresh");
        }
        app.Settle();
        ReportGrowth("write cycles, per 1000", before, ReadFigures(app.Pid()), plan.cycles / 1000.0);
        const Lateness lateness = LatenessOf(watch.Times(), cyclesFrom, NowMs());
        Report("write cycles: largest lateness %llu ms, longest gap between writes %llu ms",
               static_cast<unsigned long long>(lateness.largestMs), static_cast<unsigned long long>(lateness.longestGapMs));
    }

    // All three drives are served: D is ticked again since it came back. F is written last in a
    // cycle, so once F is written the files are done until the next cycle and can be read.
    NextWrite(watch);
    EXPECT_EQ(d_.ReadFile(kKeepAwakeFile), f_.ReadFile(kKeepAwakeFile)) << "D: not written in the last cycle";
    EXPECT_EQ(e_.ReadFile(kKeepAwakeFile), f_.ReadFile(kKeepAwakeFile)) << "E: not written in the last cycle";

    const std::vector<ULONGLONG> times = watch.Times();
    const Lateness all = LatenessOf(times, started, NowMs());
    const Lateness duringDialogs = LatenessOf(times, dialogsFrom, dialogsTo);
    Report("writes: %zu, largest lateness %llu ms (while the dialogs were opened and closed: %llu ms), longest gap %llu ms",
           times.size(), static_cast<unsigned long long>(all.largestMs),
           static_cast<unsigned long long>(duringDialogs.largestMs), static_cast<unsigned long long>(all.longestGapMs));
    EXPECT_LE(all.largestMs, kMaxLatenessMs) << "a keep-awake write came late";
    EXPECT_LT(all.longestGapMs, kIntervalMs * 3 / 2) << "a keep-awake write is missing";

    // ---- idle with the default refresh ----
    if (plan.idleSeconds > 0) {
        ASSERT_TRUE(ClickButton(app.Control(mainids::BitBtn1)));  // Stop
        app.Settle();
        const ProcessFigures before = ReadFigures(app.Pid());
        Sleep(static_cast<DWORD>(plan.idleSeconds) * 1000);  // the span measured
        ReportGrowth("idle, per hour", before, ReadFigures(app.Pid()), plan.idleSeconds / 3600.0);
    }

    // ---- what the run left behind ----
    app.Settle();
    const ProcessFigures end = ReadFigures(app.Pid());
    const ProcessFigures growth = Growth(baseline, end);
    Report("at the end: %s", Describe(end).c_str());
    ReportGrowth("grown since the warm-up", baseline, end, 1);
    EXPECT_LE(growth.kernelHandles, kMaxHandleGrowth);
    EXPECT_LE(growth.windows, kMaxWindowGrowth);
    EXPECT_LE(growth.threads, kMaxThreadGrowth);
    const long cachedDcs = std::max(0L, growth.gdiByType[kCachedWindowDcs]);
    EXPECT_LE(cachedDcs, kMaxCachedDcGrowth) << "Wine's cache of window DCs keeps growing";
    EXPECT_LE(growth.gdiObjects - 2 * cachedDcs, kMaxGdiGrowth);
    EXPECT_LE(growth.menus, kMaxMenuGrowth);
    EXPECT_LE(growth.workingSet, kMaxWorkingSetGrowth);
    EXPECT_LE(growth.pagefileUsage, kMaxPagefileGrowth);
    EXPECT_TRUE(app.Proc().Running());
}

// ---- slow cycles ----

// One slow-drive cycle of the plan: how long the slow drive's write waits, and whether it fails.
struct SlowWrite {
    int delayMs;
    bool fails;
};

// The slow drive's writes in turn: slow (as a drive that spins up), slower than the interval (the
// tick meanwhile is skipped and counted), and slow and failing (the write's error is dropped, Show
// Errors being off).
SlowWrite SlowWriteOf(int cycle) {
    switch (cycle % 4) {
    case 1: return SlowWrite{12000, false};
    case 3: return SlowWrite{1500, true};
    default: return SlowWrite{1500, false};
    }
}

// DW_SOAK_SLOW_CYCLES cycles (default 6) with three drives and a slow one (slowdrive.h), whose
// writes take turns as SlowWriteOf says, with the write times shown: nothing the program holds
// may grow, and no two writes of the slow drive may ever be under way at once. The program is the
// build's own (no test service needed).
TEST(SoakSlowDrive, SlowCyclesLeaveNothingBehind) {
    DW_SKIP_WITHOUT_SLOW_DRIVE();
    const int cycles = EnvironmentNumber("DW_SOAK_SLOW_CYCLES", 6);
    Report("slow plan: %d cycles with a slow drive", cycles);
    WineDrive d(L'D', "soak1"), e(L'E', "soak2"), f(L'F', "soak3");
    SlowDrive slow;
    AppProcess::Options options;
    options.settingsIni =
        std::string("[Settings]\r\nDrive=DEF") + slow.LetterA() + "\r\nInterval=10\r\nShowWriteTimes=ON\r\n";
    AppProcess app(options);
    ListView list = app.DriveList();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (wchar_t letter : {L'D', L'E', L'F', slow.Letter()}) {
                int row = list.FindDriveRow(letter);
                if (row < 0 || !list.IsChecked(row)) return false;
            }
            return true;
        },
        5000))
        << "the drives are not listed ticked";

    // Runs `count` cycles of the plan from `first` on: each write of the slow drive is steered
    // before it begins and waited for until it has ended.
    long written = 0;
    auto run = [&](int first, int count) {
        for (int cycle = first; cycle < first + count; ++cycle) {
            const SlowWrite w = SlowWriteOf(cycle);
            slow.SetWriteDelay(w.delayMs);
            slow.SetFail(w.fails);
            const DWORD deadline = static_cast<DWORD>(3 * kIntervalMs) + static_cast<DWORD>(w.delayMs);
            if (!WaitFor([&] { return slow.WriteCounts().total > written; }, deadline))
                throw std::runtime_error("no write of the slow drive within " + std::to_string(deadline) + " ms");
            if (!WaitFor([&] { return slow.WriteCounts().inflight == 0; }, deadline))
                throw std::runtime_error("the slow drive's write did not end");
            written = slow.WriteCounts().total;
        }
    };

    ASSERT_TRUE(ClickButton(app.Control(mainids::BitBtn1)));
    // Warm-up: each kind of write once (the first failure makes what the C++ runtime keeps).
    run(0, 4);
    app.Settle();
    const ProcessFigures before = ReadFigures(app.Pid());
    Report("slow cycles, after the warm-up: %s", Describe(before).c_str());

    run(4, cycles);
    app.Settle();
    const ProcessFigures after = ReadFigures(app.Pid());
    const ProcessFigures growth = Growth(before, after);
    Report("slow cycles, at the end: %s", Describe(after).c_str());
    ReportGrowth("slow cycles, per 100", before, after, cycles / 100.0);
    ReportGrowth("slow cycles, grown", before, after, 1);
    const SlowDrive::Writes writes = slow.WriteCounts();
    Report("slow cycles: %ld writes of the slow drive, at most %ld under way at once", writes.total, writes.most);
    EXPECT_EQ(writes.most, 1) << "two writes of the slow drive were under way at once";
    EXPECT_LE(growth.kernelHandles, kMaxHandleGrowth);
    EXPECT_LE(growth.windows, kMaxWindowGrowth);
    EXPECT_LE(growth.threads, kMaxThreadGrowth);
    const long cachedDcs = std::max(0L, growth.gdiByType[kCachedWindowDcs]);
    EXPECT_LE(cachedDcs, kMaxCachedDcGrowth) << "Wine's cache of window DCs keeps growing";
    EXPECT_LE(growth.gdiObjects - 2 * cachedDcs, kMaxGdiGrowth);
    EXPECT_LE(growth.menus, kMaxMenuGrowth);
    EXPECT_LE(growth.workingSet, kMaxWorkingSetGrowth);
    EXPECT_LE(growth.pagefileUsage, kMaxPagefileGrowth);
    EXPECT_TRUE(app.Proc().Running());
}

}  // namespace
}  // namespace dw::e2e
