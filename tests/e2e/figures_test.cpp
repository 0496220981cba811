// The figures that the soak test reads of the running program, checked on a program that holds a
// known number of fonts, events, windows, threads, menus and megabytes
// (tests/e2e/fixtures/holdings.cpp).
#include <gtest/gtest.h>

#include "driver.h"
#include "figures.h"

namespace dw::e2e {
namespace {

// The holder program must use the same numbers. The wParam carries how many to hold.
constexpr UINT kHoldFonts = WM_APP + 1, kHoldEvents = WM_APP + 2, kHoldWindows = WM_APP + 3, kHoldMegabytes = WM_APP + 4,
               kHoldThreads = WM_APP + 5, kHoldMenus = WM_APP + 6, kLetGo = WM_APP + 9;

std::wstring Beside(const wchar_t* name) {
    wchar_t self[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, n);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + name;
}

// True only if the holder answers 1 within 20 seconds; on a timeout `result` stays 0. The call
// waits for the answer, so figures read afterwards come after the request was handled.
bool Hold(HWND window, UINT what, WPARAM howMany) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, what, howMany, 0, SMTO_NORMAL, 20000, &result) && result == 1;
}

TEST(ProcessFigures, CountWhatAnotherProcessHoldsAndLetsGo) {
    Process holder(Beside(L"holdings.exe"), L"", L"");
    HWND window = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = FirstTopWindow(
                [&](HWND w) { return WindowPid(w) == holder.Pid() && ClassName(w) == L"DwHoldings"; });
            return window != nullptr;
        },
        kWindowTimeoutMs));
    // Read once the window exists, so that window is part of the baseline and not of the growth.
    const ProcessFigures before = ReadFigures(holder.Pid());
    SCOPED_TRACE("before: " + Describe(before));

    ASSERT_TRUE(Hold(window, kHoldFonts, 100));
    ASSERT_TRUE(Hold(window, kHoldEvents, 50));
    ASSERT_TRUE(Hold(window, kHoldWindows, 20));
    ASSERT_TRUE(Hold(window, kHoldThreads, 3));
    ASSERT_TRUE(Hold(window, kHoldMenus, 7));
    ASSERT_TRUE(Hold(window, kHoldMegabytes, 16));
    const ProcessFigures held = ReadFigures(holder.Pid());
    const ProcessFigures growth = Growth(before, held);
    SCOPED_TRACE("holding: " + Describe(held));
    EXPECT_EQ(growth.gdiObjects, 100);
    EXPECT_EQ(growth.kernelHandles, 50);
    EXPECT_EQ(growth.windows, 20);
    EXPECT_EQ(growth.threads, 3);
    EXPECT_EQ(growth.menus, 7);
    constexpr long long kMegabyte = 1024 * 1024;
    // Memory gets a lower bound where the counts are exact, since a process's memory also moves
    // for other reasons: of 16 megabytes requested, 15 (15728640 bytes) must show.
    EXPECT_GE(growth.workingSet, 15 * kMegabyte);
    EXPECT_GE(growth.pagefileUsage, 15 * kMegabyte);

    ASSERT_TRUE(Hold(window, kLetGo, 0));
    // Each poll overwrites this with a single reading, so the checks below judge the last one
    // taken.
    ProcessFigures after;
    // The threads end after the holder has let them go: their end is waited for.
    EXPECT_TRUE(WaitFor([&] { return (after = ReadFigures(holder.Pid(), 1)).threads == before.threads; }, 5000));
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.kernelHandles, before.kernelHandles);
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.menus, before.menus);
    // Measured against the held reading: at least 15 of the 16 megabytes must have been given
    // back.
    EXPECT_LT(after.pagefileUsage, held.pagefileUsage - 15 * kMegabyte);

    // Posted, so the test does not wait inside the call; the exit is awaited with its own timeout.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(holder.ExitCode(kCloseTimeoutMs).has_value());
}

}  // namespace
}  // namespace dw::e2e
