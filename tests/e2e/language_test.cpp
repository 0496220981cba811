// The language dialog of the running program: its list and translator box, OK with and without a
// change, the restart question, Escape, and the restart into the chosen language.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/mainids.h"
#include "driver.h"
#include "base/text.h"
#include "i18n/langfile.h"
#include "i18n/translationids.h"
#include "mainwindow.h"
#include "support.h"

namespace dw::e2e {
namespace {

// Every test starts its own copy of the program, in most cases with German already stored, and
// works its language dialog from outside through window handles and posted input.
// OpenLanguageDialog gathers those handles into a LanguageDialog, where whatever was not found
// stays null, so a test asserts Complete() before it uses them. Expected texts and list entries
// are computed from the language files in that copy's folder. Windows open and close in another
// process, so the tests poll with a time limit, and settings.ini is compared as a whole to tell
// whether a choice was stored.
constexpr char kBom[] = "\xEF\xBB\xBF";
constexpr DWORD kCloseMs = 3000;     // the dialog closing after a key or button
constexpr DWORD kNoQuestionMs = 1000;  // how long a question that must not come is waited for

// The complete bytes, mark and blank last line included, since the tests compare the whole file
// with this string: a rewrite that changed only the layout would count as a change too.
const std::string kGermanSettings = std::string(kBom) + "[Settings]\r\nLanguageFile=German.lang.txt\r\n\r\n";


// Two matches give null just as none does, so an ambiguous control makes Complete() false and the
// test does not go on with the wrong one.
HWND OnlyChildOfClass(HWND parent, const std::wstring& className) {
    std::vector<HWND> found = ChildrenOfClass(parent, className);
    return found.size() == 1 ? found.front() : nullptr;
}

// The open language dialog and the controls a user works with.
struct LanguageDialog {
    HWND window = nullptr;
    HWND list = nullptr;        // the languages
    HWND translators = nullptr;  // the translator box
    HWND ok = nullptr;

    bool Complete() const { return window && list && translators && ok; }
    ComboBox Languages() const { return ComboBox(list); }
};

// Runs the menu command (Language... of the main menu or of the tray menu) and finds the dialog.
LanguageDialog OpenLanguageDialog(const AppProcess& app, int command = mainids::Language2) {
    app.PostCommand(command);
    LanguageDialog dialog;
    dialog.window = FindTopWindow(app.Pid(), translationids::kClass, L"", kWindowTimeoutMs);
    // The other handles stay null here, which lets a test report a dialog that never opened
    // separately from one that lacks a control.
    if (!dialog.window) return dialog;
    dialog.list = OnlyChildOfClass(dialog.window, L"ComboBox");
    dialog.translators = OnlyChildOfClass(dialog.window, L"RICHEDIT50W");
    // Found by its ID because the caption depends on the active language.
    dialog.ok = GetDlgItem(dialog.window, translationids::Button1);
    return dialog;
}

// A hidden window counts as gone even if it still exists; a test that needs it destroyed must ask
// IsWindow itself.
bool Gone(HWND window) { return !IsWindow(window) || !IsWindowVisible(window); }

// The lines of a text box (line ends CR LF, CR or LF).
std::vector<std::string> LinesOf(HWND box) { return TextLines(support::Narrow(WindowText(box))); }

// The lines of a language file shipped in the copy's Languages folder.
std::vector<std::string> LanguageFileLines(const AppProcess& app, const std::wstring& name) {
    std::optional<std::string> bytes = app.ReadFolderFile(L"Languages\\" + name);
    return bytes ? SplitLines(*bytes) : std::vector<std::string>{};
}

// What a user sees for an English text in the German interface.
std::wstring German(const AppProcess& app, const std::string& english) {
    // Reads the shipped file again on each call, so expectations follow the translation when its
    // wording changes.
    return support::Widen(TranslateWith(LanguageFileLines(app, L"German.lang.txt"), true, english));
}

// The entries the list must hold: "English" and the display name of every language file of the
// copy's folder, in alphabetical order.
std::vector<std::wstring> ExpectedEntries(const AppProcess& app) {
    std::vector<std::wstring> names{L"English"};
    WIN32_FIND_DATAW found;
    // This pattern is wider than the names wanted, so each match is checked again below.
    HANDLE find = FindFirstFileW((app.Folder() + L"Languages\\*lang.txt").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            size_t suffix = name.find(L".lang.txt");
            // "German.lang.txt" has the suffix at 6 and gives "German". "Slang.txt" fits the
            // pattern but has no ".lang.txt", and a bare ".lang.txt" has it at 0; both are left
            // out.
            if (suffix != std::wstring::npos && suffix > 0) names.push_back(name.substr(0, suffix));
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    // Ordinal order without regard to case. The tests compare the lists element by element, so
    // this must be the dialog's own order; "English" is sorted in among the others and not kept
    // first.
    std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return names;
}

// A restart question (any caption) of the program, waited for up to `timeoutMs`.
HWND FindQuestion(const AppProcess& app, DWORD timeoutMs) { return FindMessageBox(app.Pid(), L"", timeoutMs); }

TEST(LanguageDialogTest, ListsTheLanguagesSortedWithTheActiveOneAndOkWithoutAChangeJustCloses) {
    AppProcess::Options options;
    options.settingsIni = kGermanSettings;
    AppProcess app(options);

    LanguageDialog dialog = OpenLanguageDialog(app, mainids::Language2);
    ASSERT_NE(dialog.window, nullptr) << "Language... opened no dialog";
    ASSERT_TRUE(dialog.Complete());
    EXPECT_EQ(WindowText(dialog.window), German(app, "Language"));
    EXPECT_EQ(WindowText(dialog.ok), German(app, "OK"));

    std::vector<std::wstring> expected = ExpectedEntries(app);
    // Without this guard, a copy with no language files would shrink the expected list to
    // "English" alone and the comparison would prove little.
    ASSERT_GE(expected.size(), 30u) << "the shipped languages are missing from the copy";
    EXPECT_EQ(dialog.Languages().Items(), expected);
    EXPECT_EQ(dialog.Languages().SelectedText(), L"German");
    std::vector<std::string> german = LanguageFileLines(app, L"German.lang.txt");
    // Expects the whole entry as one line, which holds as long as the German file names a single
    // translator; the next test covers an entry with several.
    EXPECT_EQ(LinesOf(dialog.translators), std::vector<std::string>{LookupEntry("INFO:Translated By", german)});

    PostClick(dialog.ok);
    EXPECT_TRUE(WaitFor([&] { return Gone(dialog.window); }, kCloseMs)) << "OK did not close the dialog";
    EXPECT_EQ(FindQuestion(app, kNoQuestionMs), nullptr) << "OK without a change asked a question";
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini"), kGermanSettings);
    EXPECT_TRUE(app.Proc().Running());
}

TEST(LanguageDialogTest, ShowsTheTranslatorsOfTheSelectedLanguageLineByLine) {
    AppProcess::Options options;
    // An extra file in the copy's folder. Its two names, separated by a comma, must come out as
    // two lines, and ExpectedEntries picks the file up because it reads the same folder.
    options.files = {{L"Languages\\Esperanto.lang.txt", "{INFO:Translated By}Ana Lopez, Ben Ng\r\n{OK}Bone\r\n"}};
    AppProcess app(options);  // no setting, en-US: English

    LanguageDialog dialog = OpenLanguageDialog(app, mainids::Language1);  // from the tray menu
    ASSERT_NE(dialog.window, nullptr) << "Language... opened no dialog";
    ASSERT_TRUE(dialog.Complete());
    EXPECT_EQ(WindowText(dialog.window), L"Language");
    ComboBox list = dialog.Languages();
    EXPECT_EQ(list.Items(), ExpectedEntries(app));
    EXPECT_EQ(list.SelectedText(), L"English");
    EXPECT_EQ(LinesOf(dialog.translators), std::vector<std::string>{"Quarvel"});

    ASSERT_TRUE(list.Select(L"Esperanto")) << "a language file of any name is listed";
    EXPECT_EQ(LinesOf(dialog.translators), (std::vector<std::string>{"Ana Lopez", "Ben Ng"}));
    // Going back shows that the box is refilled for each selection and not added to. It also makes
    // the selection the active language again, so the OK below is one without a change.
    ASSERT_TRUE(list.Select(L"English"));
    EXPECT_EQ(LinesOf(dialog.translators), std::vector<std::string>{"Quarvel"});

    PostClick(dialog.ok);
    EXPECT_TRUE(WaitFor([&] { return Gone(dialog.window); }, kCloseMs)) << "OK did not close the dialog";
    // No settings were given at the start, so nullopt means that the file was not even created.
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini"), std::nullopt) << "the dialog stored something";
}

TEST(LanguageDialogTest, AnsweringNoKeepsTheDialogAndTheNextOkAsksAgain) {
    AppProcess::Options options;
    options.settingsIni = kGermanSettings;
    AppProcess app(options);
    LanguageDialog dialog = OpenLanguageDialog(app);
    ASSERT_TRUE(dialog.Complete()) << "no language dialog";
    ASSERT_TRUE(dialog.Languages().Select(L"French"));

    // French stays selected after the first No, so the second round presses OK without selecting
    // again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("OK number " + std::to_string(round));
        PostClick(dialog.ok);
        HWND question = FindQuestion(app, kWindowTimeoutMs);
        ASSERT_NE(question, nullptr) << "OK with another language asked nothing";
        // The question speaks the active language.
        EXPECT_EQ(WindowText(question), German(app, "Confirmation"));
        EXPECT_EQ(MessageBoxText(question), German(app, "Restart Application?"));
        HWND yes = GetDlgItem(question, IDYES), no = GetDlgItem(question, IDNO);
        ASSERT_TRUE(yes && no) << "the question has no Yes and No";
        EXPECT_EQ(WindowText(yes), German(app, "Yes"));
        EXPECT_EQ(WindowText(no), German(app, "No"));

        ASSERT_TRUE(PressButton(question, IDNO));
        // The first question must be gone before the next round, or FindQuestion could return it
        // again in place of a new one.
        ASSERT_TRUE(WaitFor([&] { return Gone(question); }, kCloseMs)) << "the question stayed open";
        EXPECT_FALSE(Gone(dialog.window)) << "No closed the dialog";
        EXPECT_EQ(dialog.Languages().SelectedText(), L"French");
    }
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini"), kGermanSettings);
}

TEST(LanguageDialogTest, EscapeClosesWithoutStoringFromEachControl) {
    AppProcess::Options options;
    options.settingsIni = kGermanSettings;
    AppProcess app(options);

    struct Target {
        const char* name;
        // A member pointer and not a handle, because each round opens a new dialog with new
        // handles.
        HWND LanguageDialog::*control;
    };
    for (const Target& target : {Target{"list", &LanguageDialog::list}, Target{"translator box", &LanguageDialog::translators},
                                 Target{"OK button", &LanguageDialog::ok}}) {
        SCOPED_TRACE(target.name);
        LanguageDialog dialog = OpenLanguageDialog(app);
        ASSERT_TRUE(dialog.Complete()) << "no language dialog";
        // English differs from the stored German, so an Escape treated like OK would show up as a
        // question or a changed file.
        ASSERT_TRUE(dialog.Languages().Select(L"English"));
        // Posted to the control itself, since a list or a text box receives the key first and
        // could keep it from the dialog.
        PostKey(dialog.*target.control, VK_ESCAPE);
        EXPECT_TRUE(WaitFor([&] { return Gone(dialog.window); }, kCloseMs)) << "Escape did not close the dialog";
        EXPECT_EQ(FindQuestion(app, kNoQuestionMs), nullptr) << "Escape asked a question";
        EXPECT_EQ(app.ReadFolderFile(L"settings.ini"), kGermanSettings);
        // Stricter than Gone(): the window must be destroyed, which also keeps the next round from
        // finding this one.
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog.window); }, kCloseMs)) << "the closed dialog was kept";
    }
}

TEST(LanguageDialogTest, AnsweringYesStoresTheChoiceAndRestartsInIt) {
    EnsureTimeoutExe();
    AppProcess::Options options;
    options.settingsIni = kGermanSettings;
    AppProcess app(options);
    const std::wstring englishLabel = L"Disk Write Interval (sec):";
    ASSERT_EQ(WindowText(app.Control(mainids::Label1)), German(app, "Disk Write Interval (sec):"));
    ASSERT_NE(German(app, "Disk Write Interval (sec):"), englishLabel) << "the check below would prove nothing";

    LanguageDialog dialog = OpenLanguageDialog(app);
    ASSERT_TRUE(dialog.Complete()) << "no language dialog";
    ASSERT_TRUE(dialog.Languages().Select(L"English"));
    PostClick(dialog.ok);
    HWND question = FindQuestion(app, kWindowTimeoutMs);
    ASSERT_NE(question, nullptr) << "OK with another language asked nothing";
    // Taken before Yes is pressed, because app.Pid() names the new process once AdoptNewInstance
    // has succeeded.
    const DWORD oldPid = app.Pid();
    ASSERT_TRUE(PressButton(question, IDYES));

    // Waiting for the old process to end comes first, so that settings.ini is read after its last
    // possible write.
    std::optional<DWORD> exitCode = app.ExitCode(kWindowTimeoutMs);
    ASSERT_TRUE(exitCode.has_value()) << "the old instance did not end";
    EXPECT_EQ(*exitCode, 0u);
    // English has no file of its own; the setting names one all the same.
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini"),
              std::string(kBom) + "[Settings]\r\nLanguageFile=English.lang.txt\r\n\r\n");
    ASSERT_FALSE(support::FileExists(app.Folder() + L"Languages\\English.lang.txt"));

    ASSERT_TRUE(app.AdoptNewInstance(kWindowTimeoutMs)) << "no new instance came up";
    ASSERT_NE(app.Pid(), oldPid);
    EXPECT_EQ(FindMessageBox(app.Pid(), L"Warning", 0), nullptr) << "the new instance met the old one";
    EXPECT_EQ(WindowText(app.Control(mainids::Label1)), englishLabel);
    // The earlier handles belonged to the process that ended, so the dialog is opened afresh; its
    // title and selection show that the new instance took the language from the stored setting.
    LanguageDialog again = OpenLanguageDialog(app);
    ASSERT_TRUE(again.Complete()) << "no language dialog in the new instance";
    EXPECT_EQ(WindowText(again.window), L"Language");
    EXPECT_EQ(again.Languages().SelectedText(), L"English");
}

// What a user sees for an English text in a language of the copy's Languages folder.
std::wstring Translated(const AppProcess& app, const std::wstring& language, const std::string& english) {
    if (language == L"English") return support::Widen(english);
    return support::Widen(TranslateWith(LanguageFileLines(app, language + L".lang.txt"), true, english));
}

// Chooses `language` in the language dialog and answers Yes: the running instance ends and a new
// one comes up in that language.
void ChangeLanguageAndRestart(AppProcess& app, const std::wstring& language) {
    LanguageDialog dialog = OpenLanguageDialog(app);
    ASSERT_TRUE(dialog.Complete()) << "no language dialog";
    ASSERT_TRUE(dialog.Languages().Select(language));
    PostClick(dialog.ok);
    HWND question = FindQuestion(app, kWindowTimeoutMs);
    ASSERT_NE(question, nullptr) << "OK with another language asked nothing";
    const DWORD oldPid = app.Pid();
    ASSERT_TRUE(PressButton(question, IDYES));
    HWND error = FindMessageBox(oldPid, L"Drivewake", 0);
    ASSERT_TRUE(app.ExitCode(kWindowTimeoutMs).has_value())
        << "the old instance did not end" << (error ? ": " + support::Narrow(MessageBoxText(error)) : "");
    ASSERT_TRUE(app.AdoptNewInstance(kWindowTimeoutMs)) << "no new instance came up";
    ASSERT_NE(app.Pid(), oldPid);
    EXPECT_EQ(FindMessageBox(app.Pid(), L"Warning", 0), nullptr) << "the new instance met the old one";
    EXPECT_EQ(WindowText(app.Control(mainids::Label1)), Translated(app, language, "Disk Write Interval (sec):"));
}

// Every restart starts the next instance through start.bat; the batch file must be over by then,
// so that the new instance can write it again for its own restart.
TEST(LanguageDialogTest, SecondAndThirdRestartInOneRunWorkToo) {
    EnsureTimeoutExe();
    AppProcess::Options options;
    options.settingsIni = kGermanSettings;
    AppProcess app(options);
    for (const wchar_t* language : {L"English", L"French", L"German"}) {
        SCOPED_TRACE(support::Narrow(language));
        ASSERT_NO_FATAL_FAILURE(ChangeLanguageAndRestart(app, language));
    }
    EXPECT_EQ(app.ReadFolderFile(L"settings.ini"), kGermanSettings);
}

// A language change while the cycle runs: the new instance runs too, with its first write at
// once (the interval is far longer than the test), in its window although Minimize at Startup and
// Minimize to System Tray are on: this is no start with Windows.
TEST(LanguageDialogTest, RestartWhileWritingComesBackWritingAtOnce) {
    EnsureTimeoutExe();
    WineDrive backup(L'D', "backup");
    AppProcess::Options options;
    options.settingsIni = std::string(kBom) +
                          "[Settings]\r\nDrive=D\r\nInterval=9999\r\nMinimizeStartup=ON\r\nMinimizeToSystemTray=ON\r\n\r\n";
    AppProcess app(options);
    ASSERT_TRUE(RowTicked(app, L'D'));
    const std::wstring file = backup.Path(L"QUARVEL\\Drivewake.txt");
    ASSERT_TRUE(ClickButton(StartButton(app)));
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(file) == support::Narrow(app.Status()) + "\r\n"; }, 3000));
    const ULONGLONG written = LastWriteTime(file);

    ASSERT_NO_FATAL_FAILURE(ChangeLanguageAndRestart(app, L"German"));
    std::optional<std::string> bat = app.ReadFolderFile(L"start.bat");
    ASSERT_TRUE(bat.has_value());
    EXPECT_TRUE(bat->ends_with("\" /resume\r\n")) << *bat;

    HWND start = StartButton(app);
    EXPECT_TRUE(WaitFor([&] { return WindowText(start) == German(app, "STOP"); }, 5000)) << support::Narrow(WindowText(start));
    EXPECT_TRUE(WaitFor([&] { return LastWriteTime(file) != written; }, 5000)) << "no write at once";
    std::wstring stamp = app.Status();
    EXPECT_NE(stamp, L"");
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(file) == support::Narrow(stamp) + "\r\n"; }, 3000));
    EXPECT_TRUE(IsWindowVisible(app.MainWindow()));
    EXPECT_FALSE(IsIconic(app.MainWindow()));

    // Stopped, the next language change comes back stopped.
    ASSERT_TRUE(ClickButton(start));
    ASSERT_NO_FATAL_FAILURE(ChangeLanguageAndRestart(app, L"French"));
    bat = app.ReadFolderFile(L"start.bat");
    ASSERT_TRUE(bat.has_value());
    EXPECT_FALSE(bat->ends_with("/resume\r\n")) << *bat;
    EXPECT_EQ(WindowText(StartButton(app)), Translated(app, L"French", "Start"));
    EXPECT_EQ(app.Status(), L"");
}

// A restart that cannot write its batch file says so in the window's language.
TEST(LanguageDialogTest, RestartThatCannotWriteItsBatchFileIsReportedInTheLanguage) {
    AppProcess::Options options;
    options.settingsIni = kGermanSettings;
    options.files = {{L"start.bat", "@ECHO OFF\r\n"}};
    options.beforeStart = [](const std::wstring& exe) {
        const std::wstring bat = exe.substr(0, exe.rfind(L'\\') + 1) + L"start.bat";
        ASSERT_TRUE(SetFileAttributesW(bat.c_str(), FILE_ATTRIBUTE_READONLY));
    };
    AppProcess app(options);
    const std::wstring bat = app.Folder() + L"start.bat";

    LanguageDialog dialog = OpenLanguageDialog(app);
    ASSERT_TRUE(dialog.Complete()) << "no language dialog";
    ASSERT_TRUE(dialog.Languages().Select(L"English"));
    PostClick(dialog.ok);
    HWND question = FindQuestion(app, kWindowTimeoutMs);
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(PressButton(question, IDYES));
    HWND error = FindMessageBox(app.Pid(), L"Drivewake", kWindowTimeoutMs);
    ASSERT_NE(error, nullptr) << (app.ExitCode(0) ? "the program ended" : "no error box");
    EXPECT_EQ(MessageBoxText(error),
              German(app, "Cannot create file") + L" \"" + bat + L"\". " + German(app, "Access is denied."));
    ASSERT_TRUE(PressButton(error, IDOK));
    EXPECT_EQ(app.ExitCode(1000), std::nullopt) << "the program ended";
    EXPECT_EQ(app.ReadFolderFile(L"start.bat"), "@ECHO OFF\r\n");
    SetFileAttributesW(bat.c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace dw::e2e
