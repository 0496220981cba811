// The feedback dialog of copies of the program that talk to the loopback web service: what it
// sends and what the service stores, the checks before sending, the answers of a service that is
// down or stalled, and the keyboard.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../online/testservice.h"
#include "app/mainids.h"
#include "driver.h"
#include "online/feedbackids.h"
#include "support.h"

namespace dw::e2e {
namespace {

constexpr wchar_t kCaption[] = L"Drivewake feedback";
constexpr DWORD kAnswerTimeoutMs = 30000;  // two attempts of at most 6 s each, plus Wine's pace
constexpr char kAppName[] = "appname=QUARVEL - Drivewake";
constexpr char kVersion[] = "version=5.1";

// ---- the dialog from outside ----


// Opens the dialog with the main menu's "Send Feedback..." and waits for it.
HWND OpenFeedback(const AppProcess& app, const std::wstring& caption = kCaption) {
    app.PostCommand(mainids::SendFeedback2);
    HWND dialog = FindTopWindow(app.Pid(), feedbackids::kClass, caption, kWindowTimeoutMs);
    if (!dialog) ADD_FAILURE() << "no feedback dialog captioned " << support::Narrow(caption);
    return dialog;
}

bool Closed(HWND dialog) { return !IsWindow(dialog) || !IsWindowVisible(dialog); }

// A left click (press and release) posted to a control.
void PostLeftClick(HWND control) {
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// Keys typed by the user into the foreground window.
void PressKey(WORD key, bool shift = false) {
    std::vector<INPUT> inputs;
    auto add = [&](WORD vk, bool up) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(in);
    };
    if (shift) add(VK_SHIFT, false);
    add(key, false);
    add(key, true);
    if (shift) add(VK_SHIFT, true);
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The colour on the screen in the middle of a control's right end (clear of picture and caption).
COLORREF ScreenColourAt(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    HDC screen = GetDC(nullptr);
    COLORREF colour = GetPixel(screen, r.right - 6, (r.top + r.bottom) / 2);
    ReleaseDC(nullptr, screen);
    return colour;
}

// ---- the service ----

std::string Unique(const std::string& text) { return text + " #" + std::to_string(GetTickCount64()); }

// The last feedback the service stored: appname, version, feedback, email, received.
test::Received StoredFeedback() {
    return test::ParseReceived(PostForm(test::Address("http", test::Port::Both, "/test/feedback"), {}, 5000));
}

// Waits for a message box of the program with that caption, reads it and presses OK.
std::optional<std::wstring> AnswerBox(DWORD pid, const std::wstring& caption, DWORD timeoutMs) {
    HWND box = FindMessageBox(pid, caption, timeoutMs);
    if (!box) return std::nullopt;
    std::wstring text = MessageBoxText(box);
    PressButton(box, IDOK);
    WaitFor([&] { return !IsWindow(box); }, kSendTimeoutMs);
    return text;
}

const std::wstring kSuccessText = L"Your feedback is received.\r\rThank you!";
const std::wstring kFailureText =
    L"Something went wrong. Your feedback could not be delivered.\r\rPlease try again later.";

// Each program started here would also run its update check about a second after start, and that
// request could reach the service after the feedback and become its last request. With update
// notifications off in UpdateStore the check sends nothing.
class QuietUpdateCheck {
public:
    QuietUpdateCheck() {
        const wchar_t zero[] = L"0";
        RegSetKeyValueW(HKEY_CURRENT_USER, kStoreValues, L"ShowUpdate", REG_SZ, zero, sizeof zero);
    }
    ~QuietUpdateCheck() { RegDeleteTreeW(HKEY_CURRENT_USER, kStoreKey); }
    QuietUpdateCheck(const QuietUpdateCheck&) = delete;
    QuietUpdateCheck& operator=(const QuietUpdateCheck&) = delete;

private:
    static constexpr wchar_t kStoreKey[] = L"Software\\QUARVEL\\Drivewake";
    static constexpr wchar_t kStoreValues[] = L"Software\\QUARVEL\\Drivewake\\Settings";
};

class FeedbackDialog : public testing::Test {
    QuietUpdateCheck quiet_;
};

AppProcess::Options Copy(const wchar_t* subfolder, const char* settingsIni = nullptr) {
    AppProcess::Options options;
    options.buildCopy = subfolder;
    if (settingsIni) options.settingsIni = settingsIni;
    return options;
}

// ---- sending ----

struct SendCase {
    const char* name;
    const wchar_t* copy;  // which loopback copy: which port of the service it talks to
    int choicePicture;    // picture clicked before sending (0: none)
    std::wstring address;
    std::string marker;   // what precedes the message in the feedback field
    std::string email;    // the email field's value, empty: no such field
};

void PrintTo(const SendCase& c, std::ostream* out) { *out << c.name; }

class FeedbackSendTest : public testing::TestWithParam<SendCase> {
    QuietUpdateCheck quiet_;
};

TEST_P(FeedbackSendTest, SuccessBoxClosesTheDialogAndTheServiceStoredIt) {
    const SendCase& c = GetParam();
    AppProcess app(Copy(c.copy));
    HWND dialog = OpenFeedback(app);
    ASSERT_TRUE(dialog);
    if (c.choicePicture) PostLeftClick(FindControl(dialog, c.choicePicture));
    const std::string message = Unique("Great tool");
    ASSERT_TRUE(SetText(FindControl(dialog, feedbackids::Memo1), L" \r\n\t" + support::Widen(message) + L"\r\n  "));
    ASSERT_TRUE(SetText(FindControl(dialog, feedbackids::Edit1), c.address));
    test::ForgetServiceRequests();

    PostClick(FindControl(dialog, feedbackids::BitBtn1));
    EXPECT_EQ(AnswerBox(app.Pid(), L"Success", kAnswerTimeoutMs), kSuccessText);
    EXPECT_TRUE(WaitFor([&] { return Closed(dialog); }, kSendTimeoutMs)) << "the dialog stays after the success box";

    FormFields expected{"cmd=feedback", kAppName, kVersion, "feedback=" + c.marker + message};
    if (!c.email.empty()) expected.push_back("email=" + c.email);
    const test::Received sent = test::LastServiceRequest();
    EXPECT_EQ(sent.path, "/php/feedback.php");
    EXPECT_EQ(sent.fields, expected);
    const test::Received stored = StoredFeedback();
    ASSERT_GE(stored.fields.size(), 4u);
    EXPECT_EQ(stored.fields[2], "feedback=" + c.marker + message);
    EXPECT_EQ(stored.fields[3], "email=" + c.email);
}

INSTANTIATE_TEST_SUITE_P(
    Feedback, FeedbackSendTest,
    testing::Values(SendCase{"LikedNoAddress", L"loopback", feedbackids::Image1, L"", "I like it!\r", ""},
                    SendCase{"DislikedNoAddress", L"loopback", feedbackids::Image2, L"", "I dislike it!\r", ""},
                    SendCase{"AddressTrimmed", L"loopback", 0, L"  a.b+c@example.co.uk \t", "", "a.b+c@example.co.uk"},
                    // The https attempt fails at once on this port; plain http answers.
                    SendCase{"HttpsDownHttpUp", L"loopback-plain", feedbackids::Image1, L"", "I like it!\r", ""}),
    [](const testing::TestParamInfo<SendCase>& info) { return std::string(info.param.name); });

// ---- clicks on the choice ----

// Real mouse clicks, a quick double-click among them: every press counts, the second one of a
// double-click too. What reaches the service shows the choice that Send found once every press was
// handled: the click on Send comes through the same input queue, behind them.
struct ChoiceClicksCase {
    const char* name;
    std::vector<std::pair<int, int>> clicks;  // control, number of clicks in one go
    std::string marker;
};

void PrintTo(const ChoiceClicksCase& c, std::ostream* out) { *out << c.name; }

class FeedbackChoiceClicksTest : public testing::TestWithParam<ChoiceClicksCase> {};

TEST_P(FeedbackChoiceClicksTest, EveryPressOfADoubleClickTogglesTheChoice) {
    const ChoiceClicksCase& c = GetParam();
    AppProcess app(Copy(L"loopback"));
    HWND dialog = OpenFeedback(app);
    ASSERT_TRUE(dialog);
    const std::string message = Unique("Clicked");
    ASSERT_TRUE(SetText(FindControl(dialog, feedbackids::Memo1), support::Widen(message)));
    ASSERT_TRUE(BringToFront(dialog));
    for (const auto& [control, count] : c.clicks) ASSERT_TRUE(ClickWithMouse(FindControl(dialog, control), count));
    ASSERT_TRUE(ClickWithMouse(FindControl(dialog, feedbackids::BitBtn1)));

    EXPECT_EQ(AnswerBox(app.Pid(), L"Success", kAnswerTimeoutMs), kSuccessText);
    // What the service stored (the update check may have asked it something since).
    const test::Received stored = StoredFeedback();
    ASSERT_GE(stored.fields.size(), 3u);
    EXPECT_EQ(stored.fields[2], "feedback=" + c.marker + message);
}

INSTANTIATE_TEST_SUITE_P(
    Feedback, FeedbackChoiceClicksTest,
    testing::Values(ChoiceClicksCase{"DoubleClickOnTheLikePicture", {{feedbackids::Image1, 2}}, ""},
                    ChoiceClicksCase{"DoubleClickOnTheLikePanel", {{feedbackids::Panel4, 2}}, ""},
                    ChoiceClicksCase{"DislikeThenDoubleClickOnIt", {{feedbackids::Image2, 1}, {feedbackids::Panel5, 2}},
                                     "I dislike it!\r"}),
    [](const testing::TestParamInfo<ChoiceClicksCase>& info) { return std::string(info.param.name); });

// German texts; the like and dislike panels are reached with Tab and pressed with Space.
TEST_F(FeedbackDialog, GermanInterfaceSendsTheEnglishMarkerWithTheTranslation) {
    AppProcess app(Copy(L"loopback", "[Settings]\r\nLanguageFile=German.lang.txt\r\n"));
    HWND dialog = OpenFeedback(app, L"Drivewake Feedback");
    ASSERT_TRUE(dialog);
    HWND like = FindControl(dialog, feedbackids::Panel4), dislike = FindControl(dialog, feedbackids::Panel5);
    HWND memo = FindControl(dialog, feedbackids::Memo1);
    EXPECT_EQ(WindowText(like), L"Gef\u00e4llt mir!");
    EXPECT_EQ(WindowText(FindControl(dialog, feedbackids::BitBtn1)), L"Senden");
    ASSERT_TRUE(BringToFront(dialog));
    ASSERT_TRUE(WaitFor([&] { return FocusOf(dialog) == memo; }, kSendTimeoutMs)) << "the message does not have the focus";

    PressKey(VK_TAB, true);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(dialog) == dislike; }, kSendTimeoutMs)) << "Shift+Tab misses the dislike panel";
    PressKey(VK_SPACE);  // dislike
    PressKey(VK_TAB, true);
    ASSERT_TRUE(WaitFor([&] { return FocusOf(dialog) == like; }, kSendTimeoutMs)) << "Shift+Tab misses the like panel";
    PressKey(VK_SPACE);  // the choice moves to like
    ASSERT_TRUE(WaitFor([&] { return ScreenColourAt(like) == GetSysColor(COLOR_HIGHLIGHT); }, kSendTimeoutMs));
    EXPECT_EQ(ScreenColourAt(dislike), GetSysColor(COLOR_BTNFACE));

    const std::string message = Unique("Prima");
    ASSERT_TRUE(SetText(memo, support::Widen(message)));
    test::ForgetServiceRequests();
    PostClick(FindControl(dialog, feedbackids::BitBtn1));
    EXPECT_EQ(AnswerBox(app.Pid(), L"Erfolg", kAnswerTimeoutMs), L"Ihr Feedback ist eingegangen.\r\rVielen Dank!");
    EXPECT_TRUE(WaitFor([&] { return Closed(dialog); }, kSendTimeoutMs));
    EXPECT_EQ(test::LastServiceRequest().fields,
              (FormFields{"cmd=feedback", kAppName, kVersion, "feedback=I like it! (Gef\xC3\xA4llt mir!)\r" + message}));
}

// ---- checks before sending ----

TEST_F(FeedbackDialog, BlankMessageSendsNothingAndFocusesTheMessage) {
    AppProcess app(Copy(L"loopback"));
    HWND dialog = OpenFeedback(app);
    ASSERT_TRUE(dialog);
    PostLeftClick(FindControl(dialog, feedbackids::Image1));  // a choice alone is no message
    ASSERT_TRUE(SetText(FindControl(dialog, feedbackids::Memo1), L"  \r\n \t\r\n"));
    test::ForgetServiceRequests();

    // The click handler returns: no box is waiting for the user.
    ASSERT_TRUE(ClickButton(FindControl(dialog, feedbackids::BitBtn1)));
    EXPECT_EQ(FocusOf(dialog), FindControl(dialog, feedbackids::Memo1));
    EXPECT_FALSE(FindMessageBox(app.Pid(), L"", 0));
    EXPECT_FALSE(Closed(dialog));
    EXPECT_EQ(test::LastServiceRequest().method, "") << "something was sent";
}

TEST_F(FeedbackDialog, InvalidAddressShowsTheBoxAndSendsNothing) {
    AppProcess app(Copy(L"loopback"));
    HWND dialog = OpenFeedback(app);
    ASSERT_TRUE(dialog);
    HWND edit = FindControl(dialog, feedbackids::Edit1);
    ASSERT_TRUE(SetText(FindControl(dialog, feedbackids::Memo1), L"Hello"));
    ASSERT_TRUE(SetText(edit, L" john@example "));
    test::ForgetServiceRequests();

    PostClick(FindControl(dialog, feedbackids::BitBtn1));
    EXPECT_EQ(AnswerBox(app.Pid(), L"Failure", kWindowTimeoutMs), L"Invalid e-mail address!");
    EXPECT_TRUE(WaitFor([&] { return FocusOf(dialog) == edit; }, kSendTimeoutMs)) << "the address does not have the focus";
    EXPECT_FALSE(Closed(dialog));
    EXPECT_EQ(WindowText(edit), L" john@example ");
    EXPECT_EQ(test::LastServiceRequest().method, "") << "something was sent";
}

// Escape closes the dialog from the message, the address and the Send button, sending nothing.
TEST_F(FeedbackDialog, EscapeClosesWithoutSending) {
    AppProcess app(Copy(L"loopback"));
    test::ForgetServiceRequests();
    const struct {
        const char* where;
        int tabs;  // Tab presses from the message
        int control;
    } cases[] = {{"message", 0, feedbackids::Memo1}, {"address", 1, feedbackids::Edit1},
                 {"Send", 2, feedbackids::BitBtn1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        HWND dialog = OpenFeedback(app);
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(SetText(FindControl(dialog, feedbackids::Memo1), L"not sent"));
        ASSERT_TRUE(BringToFront(dialog));
        ASSERT_TRUE(
            WaitFor([&] { return FocusOf(dialog) == FindControl(dialog, feedbackids::Memo1); }, kSendTimeoutMs));
        for (int i = 0; i < c.tabs; ++i) PressKey(VK_TAB);
        ASSERT_TRUE(WaitFor([&] { return FocusOf(dialog) == FindControl(dialog, c.control); }, kSendTimeoutMs))
            << "Tab does not reach it";
        PressKey(VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return Closed(dialog); }, kSendTimeoutMs));
        if (!Closed(dialog)) PostMessageW(dialog, WM_CLOSE, 0, 0);
    }
    EXPECT_EQ(test::LastServiceRequest().method, "") << "something was sent";
}

// ---- a service that does not answer ----

TEST_F(FeedbackDialog, ServiceDownShowsTheFailureBoxAndKeepsEverythingTyped) {
    AppProcess app(Copy(L"loopback-refused"));
    HWND dialog = OpenFeedback(app);
    ASSERT_TRUE(dialog);
    HWND memo = FindControl(dialog, feedbackids::Memo1), edit = FindControl(dialog, feedbackids::Edit1);
    HWND send = FindControl(dialog, feedbackids::BitBtn1);
    PostLeftClick(FindControl(dialog, feedbackids::Panel5));  // dislike, clicked on the panel itself
    ASSERT_TRUE(SetText(memo, L"Line one\r\nLine two"));
    ASSERT_TRUE(SetText(edit, L"me@example.com"));

    PostClick(send);
    EXPECT_EQ(AnswerBox(app.Pid(), L"Failure", kAnswerTimeoutMs), kFailureText);
    EXPECT_FALSE(Closed(dialog));
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(send) && IsWindowEnabled(dialog); }, kSendTimeoutMs))
        << "the dialog takes no input after the failure";
    EXPECT_EQ(WindowText(memo), L"Line one\r\nLine two");
    EXPECT_EQ(WindowText(edit), L"me@example.com");
    EXPECT_TRUE(WaitFor([&] { return ScreenColourAt(FindControl(dialog, feedbackids::Panel5)) == GetSysColor(COLOR_HIGHLIGHT); },
                        kSendTimeoutMs))
        << "the dislike choice is gone";
    EXPECT_EQ(FocusOf(dialog), send);
}

// While the service is waited for, the dialog keeps painting and answering and takes no input;
// afterwards it takes input again. (The app-starting cursor is checked in the Windows tests: another
// process cannot read this one's cursor here.)
TEST_F(FeedbackDialog, StalledServiceLeavesTheWindowPaintingWithInputDisabled) {
    AppProcess app(Copy(L"loopback-stalled"));
    HWND dialog = OpenFeedback(app);
    ASSERT_TRUE(dialog);
    HWND memo = FindControl(dialog, feedbackids::Memo1), send = FindControl(dialog, feedbackids::BitBtn1);
    ASSERT_TRUE(SetText(memo, L"Anyone there?"));

    PostClick(send);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(send); }, kSendTimeoutMs)) << "Send stays enabled";
    EXPECT_FALSE(IsWindowEnabled(memo));
    EXPECT_FALSE(IsWindowEnabled(dialog));

    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result)) << "not answering";
    for (HWND window : {dialog, memo}) {
        InvalidateRect(window, nullptr, TRUE);
        EXPECT_TRUE(WaitFor([&] { return !GetUpdateRect(window, nullptr, FALSE); }, 2000)) << "not repainted";
    }
    EXPECT_FALSE(FindMessageBox(app.Pid(), L"", 0)) << "the send was over before the checks";

    EXPECT_EQ(AnswerBox(app.Pid(), L"Failure", kAnswerTimeoutMs), kFailureText);
    EXPECT_TRUE(WaitFor([&] { return IsWindowEnabled(send) && IsWindowEnabled(memo); }, kSendTimeoutMs));
    EXPECT_EQ(WindowText(memo), L"Anyone there?");
}

}  // namespace
}  // namespace dw::e2e
