// A language written right to left, seen from outside: in Arabic every window of the program is
// mirrored and laid out from the right, while pictures, buttons and text boxes keep their own
// orientation and read from the right; in German nothing is mirrored.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "about/aboutids.h"
#include "app/mainids.h"
#include "driver.h"
#include "i18n/translationids.h"
#include "mainwindow.h"
#include "online/feedbackids.h"

namespace dw::e2e {
namespace {

constexpr char kArabicIni[] = "[Settings]\r\nLanguageFile=Arabic.lang.txt\r\n";
constexpr char kGermanIni[] = "[Settings]\r\nLanguageFile=German.lang.txt\r\n";
constexpr DWORD kDialogTimeoutMs = 10000;

AppProcess::Options In(const char* settings) {
    AppProcess::Options options;
    options.settingsIni = settings;
    return options;
}

LONG ExStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }
bool Mirrored(HWND window) { return (ExStyle(window) & WS_EX_LAYOUTRTL) != 0; }
bool ReadsFromRight(HWND window) { return (ExStyle(window) & WS_EX_RTLREADING) != 0; }

std::string Show(const RECT& r) {
    return "(" + std::to_string(r.left) + ".." + std::to_string(r.right) + ")";
}

// `a` lies wholly right of `b` on the screen.
::testing::AssertionResult RightOf(HWND a, HWND b) {
    const RECT ra = ScreenRect(a), rb = ScreenRect(b);
    if (ra.left >= rb.right) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Show(ra) << " is not right of " << Show(rb);
}

HWND Part(HWND window, int id) {
    HWND part = FindControl(window, id);
    if (!part) ADD_FAILURE() << "no control " << id;
    return part;
}

// Opens a dialog of the main window with a menu command (it runs modally: the command is posted).
HWND OpenDialog(AppProcess& app, int command, const wchar_t* className) {
    app.PostCommand(command);
    return FindTopWindow(app.Pid(), className, L"", kDialogTimeoutMs);
}

void CloseDialog(HWND dialog) {
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, kDialogTimeoutMs));
}

TEST(RightToLeft, ArabicMirrorsTheMainWindowAndLaysItOutFromTheRight) {
    AppProcess app(In(kArabicIni));
    HWND main = app.MainWindow();
    EXPECT_TRUE(Mirrored(main));

    // The list, its header and the status bar are mirrored; the first column is the right one.
    ListView list = app.DriveList();
    EXPECT_TRUE(Mirrored(list.Handle()));
    EXPECT_TRUE(Mirrored(reinterpret_cast<HWND>(SendMessageW(list.Handle(), LVM_GETHEADER, 0, 0))));
    EXPECT_TRUE(Mirrored(app.Control(mainids::StatusBar1)));
    const RECT drive = list.ColumnScreenRect(0), location = list.ColumnScreenRect(1);
    EXPECT_GE(drive.left, location.right) << Show(drive) << " " << Show(location);

    // The interval: its label right of the box, the arrows on the box's left.
    HWND label = app.Control(mainids::Label1);
    HWND box = app.Control(mainids::SpinEdit1Edit);
    HWND arrows = app.Control(mainids::SpinEdit1);
    EXPECT_TRUE(RightOf(label, box));
    EXPECT_LT(ScreenRect(arrows).left, ScreenRect(box).left);
    // The label draws its text itself, so that it reads from the right.
    EXPECT_EQ(GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK, SS_OWNERDRAW);

    // The Start button is not mirrored (its picture is not turned round), its caption reads from
    // the right.
    HWND start = StartButton(app);
    EXPECT_FALSE(Mirrored(start));
    EXPECT_TRUE(ReadsFromRight(start));

    // Under Wine the user is an administrator: the hint shows, its picture right of its text.
    if (IsWindowVisible(app.Control(mainids::PanelHint))) {
        HWND picture = app.Control(mainids::Image1);
        EXPECT_FALSE(Mirrored(picture));
        EXPECT_TRUE(RightOf(picture, app.Control(mainids::LabelHintText)));
    }
}

TEST(RightToLeft, ArabicMirrorsTheDialogsAndTheAboutBox) {
    AppProcess app(In(kArabicIni));

    HWND language = OpenDialog(app, mainids::Language2, translationids::kClass);
    ASSERT_NE(language, nullptr);
    EXPECT_TRUE(Mirrored(language));
    EXPECT_TRUE(RightOf(Part(language, translationids::Label1), Part(language, translationids::ComboBox1)));
    // OK at the left of the bottom strip, the link at its right.
    HWND ok = Part(language, translationids::Button1);
    EXPECT_TRUE(RightOf(Part(language, translationids::Label3), ok));
    EXPECT_FALSE(Mirrored(ok));
    // The translator box reads from the right without being mirrored.
    HWND translators = Part(language, translationids::RichEdit1);
    EXPECT_FALSE(Mirrored(translators));
    EXPECT_TRUE(ReadsFromRight(translators));
    CloseDialog(language);

    HWND feedback = OpenDialog(app, mainids::SendFeedback2, feedbackids::kClass);
    ASSERT_NE(feedback, nullptr);
    EXPECT_TRUE(Mirrored(feedback));
    EXPECT_TRUE(RightOf(Part(feedback, feedbackids::Panel4), Part(feedback, feedbackids::Panel5)));
    // The like picture at the right-hand end of its panel, not turned round.
    HWND like = Part(feedback, feedbackids::Image1);
    EXPECT_FALSE(Mirrored(like));
    EXPECT_GT(ScreenRect(like).left, CentreOf(Part(feedback, feedbackids::Panel4)).x);
    // The e-mail box: right-aligned and read from the right, not mirrored.
    HWND email = Part(feedback, feedbackids::Edit1);
    EXPECT_FALSE(Mirrored(email));
    EXPECT_TRUE(ReadsFromRight(email));
    EXPECT_NE(GetWindowLongW(email, GWL_STYLE) & ES_RIGHT, 0);
    CloseDialog(feedback);

    HWND about = OpenDialog(app, mainids::About2, aboutids::kClass);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(Mirrored(about));
    EXPECT_TRUE(RightOf(Part(about, aboutids::BitBtn1), Part(about, aboutids::BitBtn2)));  // OK, then Info
    EXPECT_TRUE(RightOf(Part(about, aboutids::Image1), Part(about, aboutids::Label2)));    // icon, then name
    for (int picture : {aboutids::Image1, aboutids::Image2, aboutids::ImageEgg})
        EXPECT_FALSE(Mirrored(Part(about, picture))) << picture;
    CloseDialog(about);
}

TEST(RightToLeft, GermanIsLaidOutFromTheLeft) {
    AppProcess app(In(kGermanIni));
    EXPECT_FALSE(Mirrored(app.MainWindow()));
    ListView list = app.DriveList();
    EXPECT_FALSE(Mirrored(list.Handle()));
    EXPECT_LE(list.ColumnScreenRect(0).right, list.ColumnScreenRect(1).left);
    HWND label = app.Control(mainids::Label1);
    EXPECT_TRUE(RightOf(app.Control(mainids::SpinEdit1Edit), label));
    EXPECT_NE(GetWindowLongW(label, GWL_STYLE) & SS_TYPEMASK, SS_OWNERDRAW);
    EXPECT_FALSE(ReadsFromRight(StartButton(app)));

    HWND language = OpenDialog(app, mainids::Language2, translationids::kClass);
    ASSERT_NE(language, nullptr);
    EXPECT_FALSE(Mirrored(language));
    EXPECT_TRUE(RightOf(Part(language, translationids::ComboBox1), Part(language, translationids::Label1)));
    CloseDialog(language);
}

}  // namespace
}  // namespace dw::e2e
