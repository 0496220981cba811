// What the write-cycle tests ask of the main window: its Start button, and a drive's row listed
// and ticked.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

// The file's last-write time (FILETIME ticks), 0 when it is absent. The file is not opened: the
// program writes with the file to itself, and a read that held it open at that moment would make
// the write fail.
inline ULONGLONG LastWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (ULONGLONG{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

}  // namespace dw::e2e
