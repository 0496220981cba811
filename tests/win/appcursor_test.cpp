// The program-wide cursor (the app-starting cursor of a send under way): shown at once over the
// program's windows, kept while the mouse moves, also over a disabled window, and given back.
#include <windows.h>

#include <gtest/gtest.h>

#include "../common/wait.h"
#include "ui/app.h"
#include "ui/controls.h"
#include "ui/form.h"

namespace {

void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Moves the mouse to a point and waits until the window under it has chosen the cursor for the
// move (the cursor is taken away first, so that the choice shows).
void MoveTo(POINT pt) {
    SetCursor(nullptr);
    SetCursorPos(pt.x, pt.y);
    dw::winebed::WaitFor([] {
        Pump();
        return GetCursor() != nullptr;
    });
}

TEST(ApplicationCursor, ShownAtOnceKeptOverDisabledWindowsAndGivenBack) {
    ui::FormParams params;
    params.className = L"DwCursorTest";
    params.style = WS_POPUP | WS_CAPTION;
    params.designWidth = 300;
    params.designHeight = 120;
    ui::Form form(params);
    ui::Edit edit(form, 100, false);
    edit.Place(10, 10, 280, 100);
    form.Create();
    form.Show();
    RECT r{};
    GetWindowRect(edit.Handle(), &r);
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MoveTo(centre);
    const HCURSOR ibeam = LoadCursorW(nullptr, IDC_IBEAM), busy = LoadCursorW(nullptr, IDC_APPSTARTING);
    ASSERT_EQ(GetCursor(), ibeam) << "the test bed does not move the mouse onto the window";

    ui::Application::SetCursor(IDC_APPSTARTING);
    EXPECT_EQ(GetCursor(), busy) << "not at once";
    EnableWindow(form.Handle(), FALSE);
    MoveTo(POINT{centre.x + 3, centre.y + 2});
    EXPECT_EQ(GetCursor(), busy) << "lost over the disabled window";

    EnableWindow(form.Handle(), TRUE);
    ui::Application::SetCursor(nullptr);
    EXPECT_EQ(GetCursor(), ibeam) << "not given back at once";
    MoveTo(centre);
    EXPECT_EQ(GetCursor(), ibeam);
}

}  // namespace
