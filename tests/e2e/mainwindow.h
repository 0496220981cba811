// What the write-cycle tests ask of the main window: its Start button, and a drive's row listed
// and ticked.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/mainids.h"
#include "driver.h"

namespace dw::e2e {

inline HWND StartButton(const AppProcess& app) {
    HWND button = app.Control(mainids::BitBtn1);
    if (!button) throw std::runtime_error("the main window has no Start button");
    return button;
}

// Waits until the drive's row is listed and ticked (from settings.ini at start-up).
inline ::testing::AssertionResult RowTicked(const AppProcess& app, wchar_t letter) {
    ListView list = app.DriveList();
    auto ticked = [&] {
        int row = list.FindDriveRow(letter);
        return row >= 0 && list.IsChecked(row);
    };
    if (WaitFor(ticked, 3000)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drive " << static_cast<char>(letter) << ": not listed and ticked";
}

}  // namespace dw::e2e
