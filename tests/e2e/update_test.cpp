// The update check of the real program against the loopback test web service: when it asks, what
// it keeps in UpdateStore, the menu item it hands over to, and the popup it opens.
#include <windows.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../online/testservice.h"
#include "app/mainids.h"
#include "driver.h"
#include "online/newversionids.h"
#include "online/scramble.h"
#include "support.h"

namespace dw::e2e {
namespace {

using support::Narrow;
using support::Widen;

// UpdateStore of the real program (HKEY_CURRENT_USER), named after its version block.
constexpr wchar_t kStoreKey[] = L"Software\\QUARVEL\\Drivewake";
constexpr wchar_t kStoreValues[] = L"Software\\QUARVEL\\Drivewake\\Settings";

constexpr DWORD kRequestTimeoutMs = 10000;  // start-up, the one-second timer and the request
constexpr DWORD kHandOffTimeoutMs = 8000;   // the answer, then the next tick of the timer

std::optional<std::string> Stored(const char* name) {
    wchar_t text[1024] = {};
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_CURRENT_USER, kStoreValues, Widen(name).c_str(), RRF_RT_REG_SZ, nullptr, text, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return Narrow(text);
}

void Store(const char* name, const std::string& value) {
    std::wstring text = Widen(value);
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kStoreValues, Widen(name).c_str(), REG_SZ, text.c_str(),
                              static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

// Every value of the store as text.
std::map<std::string, std::string> AllStored() {
    std::map<std::string, std::string> values;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kStoreValues, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        values[Narrow(name)] = Stored(Narrow(name).c_str()).value_or("(not text)");
    }
    RegCloseKey(key);
    return values;
}

// Today in the user's short date format: the day text the program stores.
std::string Today() {
    wchar_t text[128] = {};
    int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, text, 128, nullptr);
    return n > 0 ? Narrow(std::wstring(text, n - 1)) : std::string();
}

// The popup window of process `pid`, shown or hidden; nullptr when there is none.
HWND FindPopup(DWORD pid) {
    return FirstTopWindow(
        [&](HWND window) { return WindowPid(window) == pid && ClassName(window) == newversionids::kClass; });
}

// A control of the popup, reached through the panels that hold it.
HWND PopupControl(HWND popup, const std::vector<int>& path) {
    HWND window = popup;
    for (int id : path) window = window ? GetDlgItem(window, id) : nullptr;
    return window;
}

POINT Centre(HWND window) {
    RECT rc{};
    GetClientRect(window, &rc);
    return POINT{rc.right / 2, rc.bottom / 2};
}

// Chooses Help > Update Notifications until ShowUpdate changes (the hand-off may still be a tick
// away) and returns what it holds then; nullopt when nothing changed within the deadline. Enter
// does nothing on a disabled item, so what the choice stores tells both states the menu cannot
// show another process: whether the item is enabled (ShowUpdate is written at all) and whether it
// was ticked (0 when it was, 1 when it was not). It stops at the first change: one more choice
// would switch the value back.
std::optional<std::string> ChooseUntilStored(const AppProcess& app, DWORD timeoutMs) {
    const std::optional<std::string> before = Stored("ShowUpdate");
    std::optional<std::string> now = before;
    WaitFor(
        [&] {
            app.ChooseMenuItem(menu::UpdateNotifications1);
            return WaitFor([&] { return (now = Stored("ShowUpdate")) != before; }, 700);
        },
        timeoutMs);
    return now != before ? now : std::nullopt;
}

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kStoreKey);
        test::ForgetServiceRequests();
    }
    void TearDown() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kStoreKey);
        test::ForgetServiceRequests();
    }

    static AppProcess::Options Copy(const wchar_t* folder) {
        AppProcess::Options options;
        options.buildCopy = folder;
        return options;
    }

    // The popup of the app, once it is shown; fails the test when it is not.
    static HWND ShownPopup(const AppProcess& app) {
        HWND popup = nullptr;
        EXPECT_TRUE(WaitFor([&] { return (popup = FindPopup(app.Pid())) && IsWindowVisible(popup); },
                            kRequestTimeoutMs + kHandOffTimeoutMs))
            << "no update popup";
        return popup;
    }

    // Clicks the popup's link and gives what reached the browser (one address per line); the popup
    // closes on the way.
    static std::string ClickLink(HWND popup, const BrowserRecorder& browser) {
        HWND link = PopupControl(popup, {newversionids::Panel1, newversionids::Panel2, newversionids::Label2});
        EXPECT_TRUE(link);
        if (!link) return {};
        const POINT at = Centre(link);
        PostMessageW(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(link, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        EXPECT_TRUE(WaitFor([&] { return !browser.Calls().empty(); }, 5000)) << "nothing reached the browser";
        EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }, 3000)) << "the popup stays after the click";
        return browser.Calls();
    }
};

TEST_F(UpdateCheck, RequestsOnceAboutASecondAfterStartAndAnnouncesTheAnswer) {
    const ULONGLONG started = GetTickCount64();
    AppProcess app(Copy(L"loopback"));
    ASSERT_TRUE(WaitFor([] { return test::ServiceRequestCount() > 0; }, kRequestTimeoutMs)) << "no request";
    // About a second after the main window was made; start-up itself takes about that long under
    // Wine, so only the upper bound can be told from outside.
    EXPECT_LE(GetTickCount64() - started, 6000u);
    const test::Received request = test::LastServiceRequest();
    EXPECT_EQ(request.path, "/php/check2.php");
    ASSERT_GE(request.fields.size(), 3u);
    EXPECT_EQ(request.fields[0], "cmd=check");
    EXPECT_EQ(request.fields[1], "appname=QUARVEL - Drivewake");
    EXPECT_EQ(request.fields[2], "version=5.1");

    HWND popup = ShownPopup(app);
    ASSERT_TRUE(popup);
    const ULONGLONG shown = GetTickCount64();
    EXPECT_EQ(WindowText(PopupControl(popup, {newversionids::Panel1, newversionids::Panel2, newversionids::Label1})),
              L"UPDATE AVAILABLE");
    EXPECT_EQ(WindowText(PopupControl(popup, {newversionids::Panel1, newversionids::Panel2, newversionids::Label2})),
              L"Click to download Drivewake 5.2");
    // 320 x 68 at 96 DPI, 5 pixels from the top and right edges of the primary screen.
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const RECT bounds = ScreenRect(popup);
    EXPECT_EQ(bounds.left, screenWidth - 5 - 320);
    EXPECT_EQ(bounds.top, 5);
    EXPECT_EQ(bounds.right, screenWidth - 5);
    EXPECT_EQ(bounds.bottom, 5 + 68);
    const LONG_PTR exStyle = GetWindowLongPtrW(popup, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "a button on the taskbar";
    EXPECT_FALSE(GetWindowLongPtrW(popup, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME));
    EXPECT_EQ(GetForegroundWindow(), app.MainWindow()) << "the focus goes back to the main window";

    // It closes itself about 11 seconds after it was made, and only hides.
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }, 16000)) << "the popup stays";
    const ULONGLONG closed = GetTickCount64() - shown;
    EXPECT_GE(closed, 9500u);
    EXPECT_LE(closed, 13000u);
    EXPECT_EQ(FindPopup(app.Pid()), popup);
    EXPECT_EQ(test::ServiceRequestCount(), 1) << "one request per run";
    EXPECT_EQ(Stored("LastUpdateCheckCount"), "1");
}

TEST_F(UpdateCheck, PopupLinkOpensTheAnsweredAddressOrElseTheHomePage) {
    const std::string home = "http://" + test::ServiceHostOf(test::Port::Both) + "/";  // Wine adds the "/"
    struct Case {
        const char* url;
        std::string opened;
    };
    for (const Case& c : {Case{"https://www.example.com/download/drivewake/", "https://www.example.com/download/drivewake/"},
                          Case{"", home},
                          Case{"file:///C:/windows/temp/nothing-here.bat", home}}) {
        SCOPED_TRACE(std::string("answered url: ") + c.url);
        test::ForgetServiceRequests();
        test::SetServiceAnswer("5.2", c.url);
        BrowserRecorder browser;
        AppProcess app(Copy(L"loopback"));
        HWND popup = ShownPopup(app);
        ASSERT_TRUE(popup);
        EXPECT_EQ(ClickLink(popup, browser), c.opened + "\n");
        EXPECT_EQ(Stored("CurrentVersion"), "5.2");
    }
}

// Anyone on the user's network can refuse HTTPS and answer the plain-HTTP fall-back (a cafe's
// Wi-Fi): such an answer may announce its version, but the link opens the home page over HTTPS,
// never the address that came with it nor the plain home page, which the same party could answer
// with a download of its own. The next start that gets an HTTPS answer keeps its address again.
TEST_F(UpdateCheck, PlainHttpAnswerIsAnnouncedButItsLinkOpensTheHomePageOverHttps) {
    const std::string named = "https://elsewhere.example/drivewake-5.2-setup.exe";
    test::SetServiceAnswer("5.2", named);
    {
        BrowserRecorder browser;
        AppProcess app(Copy(L"loopback-plain"));
        HWND popup = ShownPopup(app);
        ASSERT_TRUE(popup);
        EXPECT_EQ(WindowText(PopupControl(popup, {newversionids::Panel1, newversionids::Panel2, newversionids::Label2})),
                  L"Click to download Drivewake 5.2");
        EXPECT_EQ(ClickLink(popup, browser), "https://" + test::ServiceHostOf(test::Port::PlainOnly) + "/\n");
        EXPECT_EQ(Stored("CurrentVersion"), "5.2");
        EXPECT_EQ(Stored("CurrentURL"), "");
    }
    {
        BrowserRecorder browser;
        AppProcess app(Copy(L"loopback"));
        HWND popup = ShownPopup(app);
        ASSERT_TRUE(popup);
        EXPECT_EQ(ClickLink(popup, browser), named + "\n");
        EXPECT_EQ(Stored("CurrentURL"), ScrambleText(named, kCheckSeed));
        EXPECT_EQ(Stored("LastUpdateCheckCount"), "2");
    }
}

TEST_F(UpdateCheck, PopupDragsWithAnyButtonButTheRightLightsUpItsLinkAndClosesWithItsButton) {
    AppProcess app(Copy(L"loopback"));
    HWND popup = ShownPopup(app);
    ASSERT_TRUE(popup);

    struct Case {
        const char* name;
        std::vector<int> control;
        UINT down, up;
        WPARAM held;
        bool moves;
    };
    const Case cases[] = {
        {"left on the form's panel", {newversionids::Panel1}, WM_LBUTTONDOWN, WM_LBUTTONUP, MK_LBUTTON, true},
        {"middle on the icon", {newversionids::Panel1, newversionids::Image1}, WM_MBUTTONDOWN, WM_MBUTTONUP, MK_MBUTTON,
         true},
        {"left on the heading", {newversionids::Panel1, newversionids::Panel2, newversionids::Label1}, WM_LBUTTONDOWN,
         WM_LBUTTONUP, MK_LBUTTON, true},
        {"left beside the close button", {newversionids::Panel1, newversionids::Panel3}, WM_LBUTTONDOWN, WM_LBUTTONUP,
         MK_LBUTTON, true},
        {"right on the form's panel", {newversionids::Panel1}, WM_RBUTTONDOWN, WM_RBUTTONUP, MK_RBUTTON, false},
        {"left on the panel behind the texts", {newversionids::Panel1, newversionids::Panel2}, WM_LBUTTONDOWN,
         WM_LBUTTONUP, MK_LBUTTON, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND target = PopupControl(popup, c.control);
        ASSERT_TRUE(target);
        const RECT before = ScreenRect(popup);
        RECT rc{};
        GetClientRect(target, &rc);
        const POINT from{rc.right - 2, rc.bottom - 2};
        DWORD_PTR result = 0;
        auto send = [&](UINT msg, WPARAM wp, POINT p) {
            SendMessageTimeoutW(target, msg, wp, MAKELPARAM(p.x, p.y), SMTO_NORMAL, kSendTimeoutMs, &result);
        };
        send(c.down, c.held, from);
        send(WM_MOUSEMOVE, c.held, POINT{from.x - 30, from.y + 20});
        send(c.up, 0, POINT{from.x - 30, from.y + 20});
        const RECT after = ScreenRect(popup);
        EXPECT_EQ(after.left - before.left, c.moves ? -30 : 0);
        EXPECT_EQ(after.top - before.top, c.moves ? 20 : 0);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
    }

    // The link takes the menu highlight colour while the mouse is over it (its underline is drawn
    // in that colour), and the window text colour again once the mouse has left.
    HWND link = PopupControl(popup, {newversionids::Panel1, newversionids::Panel2, newversionids::Label2});
    ASSERT_TRUE(link);
    const COLORREF hover = GetSysColor(COLOR_MENUHILIGHT), normal = GetSysColor(COLOR_WINDOWTEXT);
    ASSERT_NE(hover, normal);
    auto linkShows = [&](COLORREF color) {
        const RECT rc = ScreenRect(link);
        HDC screen = GetDC(nullptr);
        bool found = false;
        for (int y = rc.top; y < rc.bottom && !found; ++y)
            for (int x = rc.left; x < rc.right && !found; x += 2) found = GetPixel(screen, x, y) == color;
        ReleaseDC(nullptr, screen);
        return found;
    };
    POINT over = Centre(link);
    ClientToScreen(link, &over);
    SetCursorPos(over.x, over.y);
    EXPECT_TRUE(WaitFor([&] { return linkShows(hover); }, 2000)) << "no hover colour";
    SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
    EXPECT_TRUE(WaitFor([&] { return !linkShows(hover) && linkShows(normal); }, 2000)) << "the hover colour stays";

    // The close button hides the popup; it is not destroyed.
    ASSERT_TRUE(
        ClickButton(PopupControl(popup, {newversionids::Panel1, newversionids::Panel3, newversionids::Button1})));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }, 3000)) << "the popup stays after its close button";
    EXPECT_EQ(FindPopup(app.Pid()), popup);
}

TEST_F(UpdateCheck, NotificationsOffSendNothingAndLeaveTheItemUntickedButEnabled) {
    // 0, spelt so that the choice below, which stores "0" or "1", always shows as a change.
    Store("ShowUpdate", "00");
    AppProcess app(Copy(L"loopback"));
    ASSERT_TRUE(WaitFor([] { return Stored("HowMany") == "1"; }, kRequestTimeoutMs)) << "the check did not start";
    // Choosing the item stores 1: it was enabled, and unticked.
    EXPECT_EQ(ChooseUntilStored(app, kHandOffTimeoutMs), std::optional<std::string>("1"));
    EXPECT_EQ(test::ServiceRequestCount(), 0);
    EXPECT_FALSE(FindPopup(app.Pid()));
}

TEST_F(UpdateCheck, ErrorAnswerStoresNothingAndTheItemTogglesShowUpdate) {
    Store("CurrentVersion", "4.9");
    AppProcess app(Copy(L"loopback-refusing"));
    ASSERT_TRUE(WaitFor([] { return test::ServiceRequestCount() > 0; }, kRequestTimeoutMs)) << "no request";
    // Once the check is over the item is enabled and still ticked: choosing it stores 0.
    ASSERT_EQ(ChooseUntilStored(app, kHandOffTimeoutMs), std::optional<std::string>("0"));
    EXPECT_EQ(AllStored(), (std::map<std::string, std::string>{
                               {"CurrentVersion", "4.9"}, {"HowMany", "1"}, {"InstalledVersion", "5.1"}, {"ShowUpdate", "0"}}));
    EXPECT_FALSE(FindPopup(app.Pid()));
    for (const char* expected : {"1", "0"}) {
        ASSERT_TRUE(app.SendCommand(mainids::UpdateNotifications1));
        EXPECT_EQ(Stored("ShowUpdate"), expected);
    }
}

TEST_F(UpdateCheck, FifthAnswerOfADayOpensNoPopupAndTheSixthStartSendsNothing) {
    Store("LastUpdateCheck", Today());
    Store("LastUpdateCheckCount", "4");
    AppProcess app(Copy(L"loopback"));
    ASSERT_TRUE(WaitFor([] { return Stored("LastUpdateCheckCount") == "5"; }, kRequestTimeoutMs + kHandOffTimeoutMs))
        << "the fifth answer was not counted";
    EXPECT_EQ(Stored("CurrentVersion"), "5.2") << "the fifth answer is stored";
    // The hand-off has run once the item can be chosen; it opened no popup.
    ASSERT_EQ(ChooseUntilStored(app, kHandOffTimeoutMs), std::optional<std::string>("0"));
    EXPECT_FALSE(FindPopup(app.Pid()));
    EXPECT_EQ(test::ServiceRequestCount(), 1);

    // The sixth start of the day: notifications on again, and no request.
    app.Close();
    ASSERT_EQ(RegDeleteKeyValueW(HKEY_CURRENT_USER, kStoreValues, L"ShowUpdate"), ERROR_SUCCESS);
    app.Relaunch(Copy(L"loopback"));
    ASSERT_TRUE(WaitFor([] { return Stored("HowMany") == "2"; }, kRequestTimeoutMs)) << "the check did not start";
    ASSERT_EQ(ChooseUntilStored(app, kHandOffTimeoutMs), std::optional<std::string>("0"));
    EXPECT_EQ(test::ServiceRequestCount(), 1) << "the sixth start sent a request";
    EXPECT_EQ(Stored("LastUpdateCheckCount"), "5");
    EXPECT_FALSE(FindPopup(app.Pid()));
}

TEST_F(UpdateCheck, ExitWhileTheServiceStallsEndsCleanly) {
    AppProcess app(Copy(L"loopback-stalled"));
    // HowMany is written just before the request, which this service never answers.
    ASSERT_TRUE(WaitFor([] { return Stored("HowMany") == "1"; }, kRequestTimeoutMs)) << "the check did not start";
    // While the check runs the item stays disabled: choosing it stores nothing.
    app.ChooseMenuItem(menu::UpdateNotifications1);
    EXPECT_FALSE(WaitFor([] { return Stored("ShowUpdate").has_value(); }, 1500)) << "the item was enabled too early";

    const ULONGLONG closing = GetTickCount64();
    EXPECT_TRUE(app.Close(5000)) << "the program did not end";
    EXPECT_LT(GetTickCount64() - closing, 5000u);
    EXPECT_EQ(app.ExitCode(0), std::optional<DWORD>(0));
}

TEST_F(UpdateCheck, InArabicThePopupIsMirroredWithItsIconAtTheRight) {
    AppProcess::Options options = Copy(L"loopback");
    options.settingsIni = "[Settings]\r\nLanguageFile=Arabic.lang.txt\r\n";
    AppProcess app(options);
    HWND popup = ShownPopup(app);
    ASSERT_TRUE(popup);
    EXPECT_NE(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_LAYOUTRTL, 0);
    // The icon at the right-hand end, the close button at the left-hand one, the texts between.
    const RECT icon = ScreenRect(PopupControl(popup, {newversionids::Panel1, newversionids::Image1}));
    const RECT texts = ScreenRect(PopupControl(popup, {newversionids::Panel1, newversionids::Panel2}));
    const RECT close = ScreenRect(PopupControl(popup, {newversionids::Panel1, newversionids::Panel3}));
    EXPECT_GE(icon.left, texts.right);
    EXPECT_GE(texts.left, close.right);
    // Still at the top-right corner of the screen: the popup's place does not follow the layout.
    const RECT placed = ScreenRect(popup);
    EXPECT_EQ(placed.right, GetSystemMetrics(SM_CXSCREEN) - 5);
}

}  // namespace
}  // namespace dw::e2e
