// The main window at other resolutions: the interval's arrows and the list's tick boxes follow
// the window's DPI (a move to a monitor of another DPI, WM_DPICHANGED), and a resize draws the
// arrows and the status bar's size grip anew.
#include "app/main.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

namespace {

// A window's rectangle in its parent's client coordinates.
RECT InParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

SIZE TickBoxSize(HWND list) {
    HIMAGELIST boxes = ListView_GetImageList(list, LVSIL_STATE);
    int cx = 0, cy = 0;
    if (boxes) ImageList_GetIconSize(boxes, &cx, &cy);
    return SIZE{cx, cy};
}

class MainWindowDpi : public testing::Test {
protected:
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_UPDOWN_CLASS |
                                                  ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
        InitCommonControlsEx(&icc);
    }
    void SetUp() override { form_.Create(); }
    void TearDown() override {
        MSG quit;
        PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);  // a closing form may leave one
    }

    // Tells the window it has moved to a monitor of `dpi`, with the size the system suggests.
    void MoveToDpi(int dpi) {
        RECT window{};
        GetWindowRect(form_.Handle(), &window);
        const int from = form_.Dpi();
        RECT suggested{window.left, window.top, window.left + MulDiv(window.right - window.left, dpi, from),
                       window.top + MulDiv(window.bottom - window.top, dpi, from)};
        SendMessageW(form_.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    }

    TAppForm form_;
};

TEST_F(MainWindowDpi, ArrowsAndTickBoxesTakeTheSizeOfEachDpi) {
    ASSERT_TRUE(form_.Created());
    ASSERT_EQ(form_.Dpi(), 96);
    struct Case {
        int dpi, arrows, tickBox;
    };
    // 17 design pixels for the arrows' width, 16 for a tick box: as made, and back at 96 DPI. (As
    // made at 96 DPI, the list keeps its own tick boxes: 0.)
    for (const Case& c : {Case{96, 17, 0}, Case{144, 26, 24}, Case{192, 34, 32}, Case{120, 21, 20}, Case{96, 17, 16}}) {
        SCOPED_TRACE(c.dpi);
        if (c.dpi != form_.Dpi()) MoveToDpi(c.dpi);  // the first: as the window was made
        ASSERT_EQ(form_.Dpi(), c.dpi);
        const RECT box = InParent(form_.SpinEdit1.Handle());
        const RECT arrows = InParent(form_.SpinEdit1.UpDown());
        EXPECT_EQ(arrows.right - arrows.left, c.arrows);
        // The arrows are as high as the box, at its right-hand end (over its right border).
        EXPECT_EQ(arrows.top, box.top);
        EXPECT_EQ(arrows.bottom, box.bottom);
        EXPECT_GE(arrows.left, box.left);
        EXPECT_LE(arrows.left, box.right);
        EXPECT_GT(arrows.right, box.right);
        // Box and arrows together fill the interval control's place.
        EXPECT_EQ(arrows.right - box.left, form_.Scale(80));
        if (c.tickBox == 0) continue;
        const SIZE tick = TickBoxSize(form_.CheckListBox1.Handle());
        EXPECT_EQ(tick.cx, c.tickBox);
        EXPECT_EQ(tick.cy, c.tickBox);
    }
}

TEST_F(MainWindowDpi, AResizeDrawsTheArrowsAndTheSizeGripAnew) {
    ASSERT_TRUE(form_.Created());
    form_.Show(SW_SHOWNOACTIVATE);
    UpdateWindow(form_.Handle());
    HWND arrows = form_.SpinEdit1.UpDown();
    HWND status = form_.statusBar_.Handle();
    ASSERT_FALSE(GetUpdateRect(arrows, nullptr, FALSE));
    ASSERT_FALSE(GetUpdateRect(status, nullptr, FALSE));

    RECT window{};
    GetWindowRect(form_.Handle(), &window);
    SetWindowPos(form_.Handle(), nullptr, 0, 0, window.right - window.left + 120, window.bottom - window.top + 90,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Both moved or grew with the window and wait to be painted whole: what they showed before
    // (the arrows at their old place, the grip at the old corner) is not kept.
    RECT client{}, dirty{};
    GetClientRect(arrows, &client);
    ASSERT_TRUE(GetUpdateRect(arrows, &dirty, FALSE)) << "the moved arrows are not drawn again";
    EXPECT_TRUE(EqualRect(&dirty, &client));
    GetClientRect(status, &client);
    ASSERT_TRUE(GetUpdateRect(status, &dirty, FALSE)) << "the wider status bar is not drawn again";
    EXPECT_TRUE(EqualRect(&dirty, &client));
    form_.Hide();
}

}  // namespace
