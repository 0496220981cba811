// Fonts of the main window: the interval label shrunk to fit its width, and a change of the
// window's DPI. A control must never hold a font that has been deleted, and fonts that nothing
// holds any more must go.
#include "app/main.h"

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Describe(HWND window) {
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    std::string text;
    for (const wchar_t* c = name; *c; ++c) text += static_cast<char>(*c < 128 ? *c : '?');
    return text + " #" + std::to_string(GetDlgCtrlID(window));
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> found;
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM param) CALLBACK -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(param)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The font a window says it draws with (WM_GETFONT); nullptr for the system font.
HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

bool Live(HFONT font) { return GetObjectType(font) == OBJ_FONT; }

// Watches WM_SETFONT on this thread while it lives: records every font handed to `watched`, and at
// each WM_SETFONT to any window checks that every control of `form` still holds a live font.
class FontWatch {
public:
    FontWatch(HWND form, HWND watched) : form_(form), watched_(watched) {
        current_ = this;
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    }
    ~FontWatch() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    FontWatch(const FontWatch&) = delete;
    FontWatch& operator=(const FontWatch&) = delete;

    bool Hooked() const { return hook_ != nullptr; }
    const std::vector<HFONT>& Handed() const { return handed_; }  // to `watched`, in order
    int Checks() const { return checks_; }                        // WM_SETFONTs seen
    const std::vector<std::string>& DeadFonts() const { return dead_; }  // "class #id" of holders

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wp, LPARAM lp) {
        FontWatch* self = current_;
        auto* message = reinterpret_cast<CWPSTRUCT*>(lp);
        if (code == HC_ACTION && self && !self->checking_ && message->message == WM_SETFONT) {
            self->checking_ = true;
            ++self->checks_;
            if (message->hwnd == self->watched_) self->handed_.push_back(reinterpret_cast<HFONT>(message->wParam));
            // The window about to get a new font still holds its old one at this moment.
            for (HWND child : Descendants(self->form_)) {
                HFONT font = FontOf(child);
                if (font && !Live(font)) self->dead_.push_back(Describe(child));
            }
            self->checking_ = false;
        }
        return CallNextHookEx(nullptr, code, wp, lp);
    }

    static inline FontWatch* current_ = nullptr;
    HWND form_;
    HWND watched_;
    HHOOK hook_ = nullptr;
    bool checking_ = false;
    int checks_ = 0;
    std::vector<HFONT> handed_;
    std::vector<std::string> dead_;
};

// The real main window, created (start-up included) but never shown.
class MainWindowFonts : public testing::Test {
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

    TAppForm form_;
};

TEST_F(MainWindowFonts, ShrinkingALabelToFitLeavesOneFontForIt) {
    ASSERT_TRUE(form_.Created());
    ui::Label& label = form_.intervalLabel_;
    // A translation far wider than the label's room.
    label.SetText("Schreibintervall der Festplatte in Sekunden zwischen zwei Schreibvorgängen:");
    const int maxWidth = form_.ScaleDimension(215);
    const int fontsBefore = form_.FontCount();

    FontWatch watch(form_.Handle(), label.Handle());
    ASSERT_TRUE(watch.Hooked());
    form_.ShrinkToMaximumFontSize(label, maxWidth);

    EXPECT_LE(label.TextExtent().cx, maxWidth);
    ASSERT_GE(watch.Handed().size(), 3u) << "expected several steps";
    EXPECT_LE(form_.FontCount(), fontsBefore) << "the form keeps a font per step";
    HFONT current = FontOf(label.Handle());
    EXPECT_EQ(current, watch.Handed().back());
    EXPECT_TRUE(Live(current));
    int leftOver = 0;
    for (HFONT font : watch.Handed())
        if (font != current && Live(font)) ++leftOver;
    EXPECT_EQ(leftOver, 0) << "fonts of earlier steps are still there";
    EXPECT_TRUE(watch.DeadFonts().empty()) << "a control held a deleted font: " << watch.DeadFonts().front();
}

TEST_F(MainWindowFonts, NewDpiGivesEveryControlALiveFontAtTheNewSize) {
    ASSERT_TRUE(form_.Created());
    ASSERT_EQ(form_.Dpi(), 96);
    RECT window{};
    GetWindowRect(form_.Handle(), &window);
    RECT suggested{window.left, window.top, window.left + (window.right - window.left) * 3 / 2,
                   window.top + (window.bottom - window.top) * 3 / 2};

    FontWatch watch(form_.Handle(), form_.CheckListBox1.Handle());
    ASSERT_TRUE(watch.Hooked());
    SendMessageW(form_.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));

    EXPECT_EQ(form_.Dpi(), 144);
    ASSERT_GT(watch.Checks(), 0) << "no control was handed a font";
    EXPECT_TRUE(watch.DeadFonts().empty()) << "while the fonts changed, " << watch.DeadFonts().front()
                                           << " held a deleted font (" << watch.DeadFonts().size() << " times)";
    int withFont = 0;
    for (HWND child : Descendants(form_.Handle())) {
        HFONT font = FontOf(child);
        if (!font) continue;
        ++withFont;
        EXPECT_TRUE(Live(font)) << Describe(child) << " holds a deleted font";
    }
    EXPECT_GT(withFont, 5);

    // The list's 16-pixel font is made anew for 144 DPI.
    LOGFONTW list{};
    ASSERT_EQ(GetObjectW(FontOf(form_.CheckListBox1.Handle()), sizeof list, &list), static_cast<int>(sizeof list));
    EXPECT_EQ(list.lfHeight, -24);
    // The interval label's room is measured at the window's DPI, as its text is.
    EXPECT_EQ(form_.ScaleDimension(215), MulDiv(215, 144, 96));
}

}  // namespace
