// The about box of the running program: its texts, closing it, the licence in Notepad, the letter
// rain in its margin, the hidden picture and dragging it, seen from outside.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "about/aboutids.h"
#include "app/mainids.h"
#include "driver.h"
#include "i18n/translationids.h"
#include "support.h"
#include "ui/images.h"

namespace dw::e2e {
namespace {

constexpr DWORD kBoxTimeoutMs = 10000;
constexpr char kGermanIni[] = "[Settings]\r\nLanguageFile=German.lang.txt\r\n";

// Opens the box from the tray menu's About item; the box runs modally, so the command is posted.
HWND OpenAboutBox(AppProcess& app) {
    app.PostCommand(mainids::About1);
    return FindTopWindow(app.Pid(), aboutids::kClass, L"", kBoxTimeoutMs);
}

HWND Part(HWND box, int id) {
    HWND control = FindControl(box, id);
    if (!control) throw std::runtime_error("the about box has no control " + std::to_string(id));
    return control;
}

// The client area in screen coordinates.
RECT ClientOnScreen(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// Posted as the system posts a quick double click on a control: a click, then the second press as
// a double-click message, and its release.
void PostDoubleClick(HWND control) {
    const LPARAM at = MAKELPARAM(4, 4);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    PostMessageW(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
}

// A key pressed and released through the system's input, to whatever window has the focus.
void PressKey(WORD key) {
    INPUT input[2]{};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = key;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
}

// Whether process `pid` shows a popup menu (a visible window of the menu class).
bool PopupMenuOpen(DWORD pid) { return FindTopWindow(pid, L"#32768", L"", 0) != nullptr; }

// What the screen shows in a rectangle, as 0x00RRGGBB pixels, top row first.
struct Screenshot {
    RECT area{};
    std::vector<uint32_t> pixels;

    uint32_t At(LONG x, LONG y) const {  // screen coordinates inside `area`
        return pixels[static_cast<size_t>(y - area.top) * (area.right - area.left) + (x - area.left)];
    }
};

Screenshot Capture(const RECT& area) {
    Screenshot shot;
    shot.area = area;
    const int w = area.right - area.left, h = area.bottom - area.top;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    dw::UniqueBitmap bitmap = ui::CreateBitmap32(w, h, &bits);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap.get());
        BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
        GdiFlush();
        auto* p = static_cast<const uint32_t*>(bits);
        shot.pixels.assign(p, p + static_cast<size_t>(w) * h);
        for (uint32_t& px : shot.pixels) px &= 0x00FFFFFFu;
        SelectObject(memory, old);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

// ---- texts ----

struct TextCase {
    const char* name;
    const char* settingsIni;
    const wchar_t* caption;
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class AboutTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(AboutTextTest, ShowsTheProductWithItsVersionAndTranslatedCaption) {
    AppProcess::Options options;
    if (*GetParam().settingsIni) options.settingsIni = GetParam().settingsIni;
    AppProcess app(options);
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";

    EXPECT_EQ(WindowText(box), GetParam().caption);
    EXPECT_EQ(WindowText(Part(box, aboutids::Label2)), L"Drivewake 5.1");
    EXPECT_EQ(WindowText(Part(box, aboutids::BitBtn1)), L"OK");
    EXPECT_EQ(WindowText(Part(box, aboutids::BitBtn2)), L"Info");
    // Modal: the main window takes no input while the box is open.
    EXPECT_FALSE(IsWindowEnabled(app.MainWindow()));
}

INSTANTIATE_TEST_SUITE_P(Languages, AboutTextTest,
                         testing::Values(TextCase{"English", "", L"About Drivewake"},
                                         TextCase{"German", kGermanIni, L"Info \u00fcber Drivewake"}),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// ---- closing ----

class AboutEscapeTest : public testing::TestWithParam<int> {};

TEST_P(AboutEscapeTest, EscapeOnTheButtonClosesAndDestroysTheBox) {
    AppProcess app;
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";

    // Where the system delivers the key while the button has the focus.
    HWND button = Part(box, GetParam());
    PostMessageW(button, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(button, WM_KEYUP, VK_ESCAPE, 0xC0000001);

    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }, kBoxTimeoutMs)) << "the box is still there";
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(app.MainWindow()) != FALSE; }, kBoxTimeoutMs));
    EXPECT_TRUE(app.Proc().Running());
    // A new box opens on the next request.
    EXPECT_NE(OpenAboutBox(app), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AboutEscapeTest, testing::Values(aboutids::BitBtn1, aboutids::BitBtn2),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == aboutids::BitBtn1 ? "OK" : "Info");
                         });

// The tray menu still works while the box is open (the main window is only disabled): its dialog
// items bring the open box forward instead of opening a second dialog over it.
TEST(AboutTray, DialogItemsWhileTheBoxIsOpenOpenNoSecondDialog) {
    AppProcess app;
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";
    app.PostCommand(mainids::About1);
    app.PostCommand(mainids::Language1);
    app.Settle();
    auto count = [&](const wchar_t* className) {
        struct Search {
            DWORD pid;
            const wchar_t* cls;
            int found;
        } search{app.Pid(), className, 0};
        EnumWindows(
            [](HWND w, LPARAM lp) CALLBACK -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == s->pid && IsWindowVisible(w) && ClassName(w) == s->cls) ++s->found;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    };
    EXPECT_EQ(count(aboutids::kClass), 1);
    EXPECT_EQ(count(translationids::kClass), 0);
    EXPECT_TRUE(IsWindow(box));
}

// ---- the licence ----

TEST(AboutLicense, InfoMenuLicenseOpensTheFileBesideTheProgramInNotepad) {
    AppProcess::Options options;
    options.folderPrefix = L"dw e2e about ";  // blanks in the path handed to Notepad
    AppProcess app(options);
    const std::string text = "Licence text of this test copy\r\nsecond line\r\n";
    ASSERT_TRUE(WriteFileBytes(app.Folder() + L"license.txt", text));
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";

    // Info drops its menu down from the button's bottom-left corner.
    HWND info = Part(box, aboutids::BitBtn2);
    PostClick(info);
    HWND menu = FindTopWindow(app.Pid(), L"#32768", L"", kBoxTimeoutMs);
    ASSERT_NE(menu, nullptr) << "the Info menu did not open";
    RECT button = ScreenRect(info), dropped = ScreenRect(menu);
    EXPECT_EQ(dropped.left, button.left) << "menu " << Show(dropped) << ", button " << Show(button);
    EXPECT_EQ(dropped.top, button.bottom) << "menu " << Show(dropped) << ", button " << Show(button);

    // Up from no selection reaches the last item, "License...".
    PressKey(VK_UP);
    PressKey(VK_RETURN);
    HWND notepad = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (notepad = FindWindowW(L"Notepad", L"license.txt - Notepad")) != nullptr; },
                        kBoxTimeoutMs))
        << "Notepad did not open license.txt";
    HWND edit = FindWindowExW(notepad, nullptr, L"Edit", nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WindowText(edit), support::Widen(text));
    EXPECT_TRUE(IsWindow(box)) << "the box stays open";

    DWORD notepadPid = 0;
    GetWindowThreadProcessId(notepad, &notepadPid);
    Process editor(notepadPid);
    PostMessageW(notepad, WM_CLOSE, 0, 0);
    EXPECT_TRUE(editor.ExitCode(kBoxTimeoutMs).has_value());
}

TEST(AboutMenu, ClickOnInfoWhileItsMenuIsOpenOnlyClosesItAndTheNextOneOpensIt) {
    AppProcess app;
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";
    HWND info = Part(box, aboutids::BitBtn2);
    ASSERT_TRUE(BringToFront(box));

    auto open = [&] { return PopupMenuOpen(app.Pid()); };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(ClickWithMouse(info));
        ASSERT_TRUE(WaitFor(open, kBoxTimeoutMs)) << "the first click did not open the menu";
        // The press closes the menu; the click it then makes on the button must not open it again.
        ASSERT_TRUE(ClickWithMouse(info));
        ASSERT_TRUE(WaitFor([&] { return !open(); }, kBoxTimeoutMs)) << "the second click left the menu open";
        EXPECT_FALSE(WaitFor(open, 700)) << "the second click opened the menu again";
    }
}

struct MissingCase {
    const char* name;
    const char* settingsIni;
    const wchar_t* caption;
    const wchar_t* text;
};

void PrintTo(const MissingCase& c, std::ostream* out) { *out << c.name; }

class AboutMissingLicenseTest : public testing::TestWithParam<MissingCase> {};

TEST_P(AboutMissingLicenseTest, ShowsFileNotFoundAndTheBoxStaysOpen) {
    AppProcess::Options options;
    if (*GetParam().settingsIni) options.settingsIni = GetParam().settingsIni;
    AppProcess app(options);
    DeleteFileW((app.Folder() + L"license.txt").c_str());
    ASSERT_FALSE(support::FileExists(app.Folder() + L"license.txt"));
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";

    PostMessageW(box, WM_COMMAND, MAKEWPARAM(aboutids::LicensePrivacyPolicy1, 0), 0);
    HWND message = FindMessageBox(app.Pid(), GetParam().caption, kBoxTimeoutMs);
    ASSERT_NE(message, nullptr) << "no message box captioned " << support::Narrow(GetParam().caption);
    EXPECT_EQ(MessageBoxText(message), GetParam().text);
    EXPECT_EQ(FindWindowW(L"Notepad", nullptr), nullptr);
    ASSERT_TRUE(PressButton(message, IDOK));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(message); }, kBoxTimeoutMs));
    EXPECT_TRUE(IsWindowVisible(box));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AboutMissingLicenseTest,
    testing::Values(MissingCase{"English", "", L"License", L"File not found!"},
                    MissingCase{"German", kGermanIni, L"Lizenz", L"Datei nicht gefunden!"}),
    [](const testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

// ---- the letter rain ----

TEST(AboutRain, GreenLettersChangeInTheMarginWhileTheContentStaysUntouched) {
    AppProcess app;
    SetCursorPos(0, 0);  // no hover effect or tooltip over the content while it is compared
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";
    const RECT client = ClientOnScreen(box);
    const RECT content = ScreenRect(Part(box, aboutids::Panel1));
    auto inContent = [&](LONG x, LONG y) {
        return x >= content.left && x < content.right && y >= content.top && y < content.bottom;
    };

    // The box is visible before all of it has painted: wait until the content holds still.
    std::vector<uint32_t> previous;
    int still = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            Screenshot now = Capture(content);
            still = !now.pixels.empty() && now.pixels == previous ? still + 1 : 0;
            previous = std::move(now.pixels);
            return still >= 6;
        },
        kBoxTimeoutMs))
        << "the content kept changing";

    const Screenshot first = Capture(client);
    ASSERT_FALSE(first.pixels.empty());
    Screenshot later;
    long changedInMargin = 0, changedInContent = 0;
    // A frame every 50 ms: within a few frames, letters have come and gone in the margin.
    WaitFor(
        [&] {
            later = Capture(client);
            changedInMargin = changedInContent = 0;
            for (LONG y = client.top; y < client.bottom; ++y)
                for (LONG x = client.left; x < client.right; ++x)
                    if (first.At(x, y) != later.At(x, y)) ++(inContent(x, y) ? changedInContent : changedInMargin);
            return changedInMargin > 100;
        },
        3000);
    EXPECT_GT(changedInMargin, 100) << "the margin did not change";
    EXPECT_EQ(changedInContent, 0) << "letters were drawn over the content";

    // The letters are green: green before red before blue, summed over the margin.
    uint64_t red = 0, green = 0, blue = 0;
    for (LONG y = client.top; y < client.bottom; ++y)
        for (LONG x = client.left; x < client.right; ++x) {
            if (inContent(x, y)) continue;
            uint32_t px = later.At(x, y);
            red += px >> 16 & 0xFF;
            green += px >> 8 & 0xFF;
            blue += px & 0xFF;
        }
    EXPECT_GT(green, red);
    EXPECT_GT(red, blue);
}

// ---- the hidden picture ----

TEST(AboutPicture, IconDoubleClickSlidesTheContentOutAndPictureDoubleClickBringsItBack) {
    AppProcess app;
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";
    HWND content = Part(box, aboutids::Panel1), egg = Part(box, aboutids::PanelEgg);
    HWND icon = Part(box, aboutids::Image1), picture = Part(box, aboutids::ImageEgg);
    const RECT home = ScreenRect(content);
    const RECT client = ClientOnScreen(box);
    ASSERT_FALSE(IsWindowVisible(egg));
    auto slidOut = [&] { return ScreenRect(content).left >= client.right; };

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        PostDoubleClick(icon);
        // The slide has begun when this arrives: a double click on the picture does nothing then.
        PostDoubleClick(picture);
        ASSERT_TRUE(WaitFor([&] { return slidOut() && IsWindowVisible(egg); }, kBoxTimeoutMs))
            << "content at " << Show(ScreenRect(content)) << ", picture shown: " << IsWindowVisible(egg);
        RECT shown = ScreenRect(egg);
        EXPECT_LE(std::abs((shown.left - client.left) - (client.right - shown.right)), 1) << Show(shown);
        EXPECT_LE(std::abs((shown.top - client.top) - (client.bottom - shown.bottom)), 1) << Show(shown);
        EXPECT_EQ(ScreenRect(content).top, home.top);

        PostDoubleClick(picture);
        RECT back{};
        EXPECT_TRUE(WaitFor([&] { back = ScreenRect(content); return !IsWindowVisible(egg) && EqualRect(&back, &home); },
                            kBoxTimeoutMs))
            << "picture shown: " << IsWindowVisible(egg) << ", content at " << Show(back) << " instead of " << Show(home);
    }
}

// ---- dragging ----

struct DragCase {
    const char* name;
    DWORD down, up;
    bool moves;
};

void PrintTo(const DragCase& c, std::ostream* out) { *out << c.name; }

class AboutDragTest : public testing::TestWithParam<DragCase> {};

TEST_P(AboutDragTest, DraggingTheContentMovesTheBoxExceptWithTheRightButton) {
    AppProcess app;
    HWND box = OpenAboutBox(app);
    ASSERT_NE(box, nullptr) << "no about box appeared";
    ASSERT_TRUE(BringToFront(box));
    const RECT before = ScreenRect(box);
    // A point on the content panel below the logo, clear of its controls.
    const RECT content = ScreenRect(Part(box, aboutids::Panel1));
    const POINT start{content.left + 8, content.top + (content.bottom - content.top) * 2 / 3};
    const POINT by{40, 25};
    // Each step waits until the program has seen the move: the box follows it, or, with the right
    // button, stays where it is for a while.
    ASSERT_TRUE(MoveCursor(start));
    MouseInput({GetParam().down});
    RECT after{};
    for (int step = 1; step <= 4; ++step) {
        const POINT offset{by.x * step / 4, by.y * step / 4};
        ASSERT_TRUE(MoveCursor(POINT{start.x + offset.x, start.y + offset.y}));
        MouseInput({MOUSEEVENTF_MOVE});  // a move of no distance: the pointer is already there
        const RECT expected = GetParam().moves ? RECT{before.left + offset.x, before.top + offset.y,
                                                      before.right + offset.x, before.bottom + offset.y}
                                               : before;
        auto there = [&] {
            after = ScreenRect(box);
            return EqualRect(&after, &expected) != FALSE;
        };
        if (GetParam().moves)
            EXPECT_TRUE(WaitFor(there, kBoxTimeoutMs)) << "step " << step << ": box at " << Show(after) << ", expected " << Show(expected);
        else
            EXPECT_FALSE(WaitFor([&] { return !there(); }, 300)) << "step " << step << ": box moved to " << Show(after);
    }
    MouseInput({GetParam().up});
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, AboutDragTest,
    testing::Values(DragCase{"Left", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, true},
                    DragCase{"Middle", MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP, true},
                    DragCase{"Right", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, false}),
    [](const testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace dw::e2e
