// Rules of the drive list, the write cycle and the program's links, apart from the system.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/links.h"
#include "engine/driverows.h"
#include "engine/writecycle.h"

namespace dw {
namespace {

// The rules are tested on literal values, with exact results expected, so no real drive or file
// has to be present. For the drive list, BuildRows makes the rows, ReconcileRows decides whether
// they must be made anew, and View reduces them to RowView for comparing and printing. DriveSource
// takes the place of reading the drives and counts its calls, which shows when that reading
// happens. The write cycle and link tests call free functions, largely from tables of cases, and
// no test depends on another.
struct RowView {
    std::string caption;
    std::string path;
    bool ticked;
    bool operator==(const RowView&) const = default;
};

// GoogleTest finds this operator through RowView's own namespace and uses it in failure messages,
// as in {C: [] | C:\QUARVEL\Drivewake.txt | -}. Without it a mismatch would be printed as raw
// bytes.
std::ostream& operator<<(std::ostream& out, const RowView& row) {
    return out << '{' << row.caption << " | " << row.path << " | " << (row.ticked ? "ticked" : "-") << '}';
}

// Row order is kept, so comparing a view with an expected list checks the order as well as the
// contents.
std::vector<RowView> View(const std::vector<DriveRow>& rows) {
    std::vector<RowView> view;
    for (const DriveRow& row : rows) view.push_back({row.caption, row.path, row.ticked});
    return view;
}

// ---- drive rows ----

TEST(DriveRows, CaptionAndDefaultLocation) {
    EXPECT_EQ(DriveCaption('D', "BACKUP"), "D: [BACKUP]");
    EXPECT_EQ(DriveCaption('D', ""), "D: []");
    // Brackets in a label are not escaped, so a caption cannot be split reliably at its first ']'.
    EXPECT_EQ(DriveCaption('C', "MY DATA [2]"), "C: [MY DATA [2]]");
    EXPECT_EQ(DefaultFileLocation('D', "QUARVEL"), "D:\\QUARVEL\\Drivewake.txt");
    EXPECT_EQ(DefaultFileLocation('Z', "Other Co"), "Z:\\Other Co\\Drivewake.txt");

    // Every other piece of the program finds a row's drive by the caption's first character.
    DriveRow row{DriveCaption('E', "X"), "", false};
    EXPECT_EQ(row.Letter(), 'E');
    // A row without a caption has no first character and must report '\0'.
    EXPECT_EQ(DriveRow{}.Letter(), '\0');
}

// Rows come from the drives alone and ticks from the letters alone: in "FXD" the X matches no
// drive and leaves no trace, while D and F are ticked whatever their order in the string.
TEST(DriveRows, BuildRowsInDriveOrderWithTicksKeptByLetter) {
    const std::vector<ReadyDrive> drives = {{'C', ""}, {'D', "BACKUP"}, {'F', "USB"}};
    // Ticked letters from before, in any order and with letters that are gone.
    EXPECT_EQ(View(BuildRows(drives, "FXD", "QUARVEL")),
              (std::vector<RowView>{{"C: []", "C:\\QUARVEL\\Drivewake.txt", false},
                                    {"D: [BACKUP]", "D:\\QUARVEL\\Drivewake.txt", true},
                                    {"F: [USB]", "F:\\QUARVEL\\Drivewake.txt", true}}));
    EXPECT_EQ(TickedLetters(BuildRows(drives, "", "QUARVEL")), "");
    EXPECT_EQ(TickedLetters(BuildRows(drives, "cdf", "QUARVEL")), "");  // letters match exactly
    EXPECT_TRUE(BuildRows({}, "CD", "QUARVEL").empty());
}

// The drives are given as E, C, D and are not sorted. The ticks passed as "CE" come back as "EC",
// because the result follows the rows and not the string passed in.
TEST(DriveRows, RowAndTickedLettersInRowOrder) {
    const std::vector<DriveRow> rows = BuildRows({{'E', ""}, {'C', ""}, {'D', ""}}, "CE", "QUARVEL");
    EXPECT_EQ(RowLetters(rows), "ECD");
    EXPECT_EQ(TickedLetters(rows), "EC");
    EXPECT_EQ(RowLetters({}), "");
}

// A source of ready drives that records how often it was asked.
struct DriveSource {
    std::vector<ReadyDrive> drives;
    int calls = 0;
    // Returns a copy, so the source can be asked again and a second call would show in the count.
    std::vector<ReadyDrive> operator()() {
        ++calls;
        return drives;
    }
};

TEST(DriveRows, RowsStayWhileTheLettersAreTheSame) {
    // A new label or a changed location does not rebuild the list, and no label is read.
    std::vector<DriveRow> rows = BuildRows({{'C', ""}, {'D', "OLD"}}, "D", "QUARVEL");
    rows[1].path = "D:\\elsewhere\\x.txt";
    DriveSource source{{{'C', ""}, {'D', "NEW LABEL"}}};
    EXPECT_FALSE(ChangedDrives(RowLetters(rows), "CD", std::ref(source)).has_value());
    EXPECT_EQ(source.calls, 0);

    DriveSource none;
    EXPECT_FALSE(ChangedDrives("", "", std::ref(none)).has_value());
    EXPECT_EQ(none.calls, 0);
}

// The drives are scanned while the rows stay; the new rows take the ticks the rows have when
// the scan's answer is applied.
TEST(DriveRows, RowsAreRebuiltWhenTheLettersDiffer) {
    const std::vector<DriveRow> rows = BuildRows({{'C', ""}, {'D', ""}, {'E', "OLD"}}, "DE", "QUARVEL");
    struct Case {
        const char* readyLetters;
        std::vector<ReadyDrive> drives;
        std::vector<RowView> expected;
    };
    const Case cases[] = {
        // A drive came: ticks stay with their letters, labels are read anew.
        {"CDEF",
         {{'C', ""}, {'D', ""}, {'E', "NEW"}, {'F', "USB"}},
         {{"C: []", "C:\\QUARVEL\\Drivewake.txt", false},
          {"D: []", "D:\\QUARVEL\\Drivewake.txt", true},
          {"E: [NEW]", "E:\\QUARVEL\\Drivewake.txt", true},
          {"F: [USB]", "F:\\QUARVEL\\Drivewake.txt", false}}},
        // A ticked drive went: its tick goes with it, the others keep theirs.
        {"CE",
         {{'C', ""}, {'E', ""}},
         {{"C: []", "C:\\QUARVEL\\Drivewake.txt", false}, {"E: []", "E:\\QUARVEL\\Drivewake.txt", true}}},
        // The same set in another order is a difference too.
        {"DCE",
         {{'D', ""}, {'C', ""}, {'E', ""}},
         {{"D: []", "D:\\QUARVEL\\Drivewake.txt", true},
          {"C: []", "C:\\QUARVEL\\Drivewake.txt", false},
          {"E: []", "E:\\QUARVEL\\Drivewake.txt", true}}},
        // No drive is ready any more.
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        DriveSource source{c.drives};
        auto changed = ChangedDrives(RowLetters(rows), c.readyLetters, std::ref(source));
        ASSERT_TRUE(changed.has_value()) << c.readyLetters;
        EXPECT_EQ(View(BuildRows(*changed, TickedLetters(rows), "QUARVEL")), c.expected) << c.readyLetters;
        EXPECT_EQ(source.calls, 1) << c.readyLetters;
    }

    // From an empty list: every ready drive gets an unticked row.
    DriveSource source{{{'C', "SYS"}}};
    auto changed = ChangedDrives("", "C", std::ref(source));
    ASSERT_TRUE(changed.has_value());
    EXPECT_EQ(View(BuildRows(*changed, "", "QUARVEL")),
              (std::vector<RowView>{{"C: [SYS]", "C:\\QUARVEL\\Drivewake.txt", false}}));
}

// ---- write cycle ----

TEST(WriteCycle, StampLeavesTheTimeOutOnlyAtMidnight) {
    // The flag decides, not the text: the time passed here is dropped because the third argument
    // is true. Otherwise date and time are joined by one space, in whatever format they arrive.
    EXPECT_EQ(StampText("5/1/2026", "12:00:00 AM", true), "5/1/2026");
    EXPECT_EQ(StampText("5/1/2026", "3:04:05 PM", false), "5/1/2026 3:04:05 PM");
    EXPECT_EQ(StampText("05.01.2026", "00:00:01", false), "05.01.2026 00:00:01");
}

TEST(WriteCycle, FolderPartAndDefaultFolder) {
    struct Case {
        const char* path;
        const char* folder;
        bool isDefault;  // for company QUARVEL
    };
    // The folder is what precedes the last backslash, without that backslash: "D:\x.txt" gives
    // "D:", and "D:\QUARVEL" gives "D:" too, because its last part is taken for a file name. With
    // no backslash the folder is empty.
    const Case cases[] = {
        {"D:\\QUARVEL\\Drivewake.txt", "D:\\QUARVEL", true},
        {"E:\\QUARVEL\\x.txt", "E:\\QUARVEL", true},   // each path against its own drive
        {"d:\\QUARVEL\\x.txt", "d:\\QUARVEL", true},   // the path's own first character is used
        {"D:\\quarvel\\x.txt", "D:\\quarvel", false},  // the folder name compares exactly
        {"D:\\QUARVEL\\sub\\x.txt", "D:\\QUARVEL\\sub", false},
        {"D:\\Other\\x.txt", "D:\\Other", false},
        {"D:\\x.txt", "D:", false},
        {"D:\\QUARVEL", "D:", false},
        {"D:\\QUARVELX\\x.txt", "D:\\QUARVELX", false},
        {"\\\\server\\QUARVEL\\x.txt", "\\\\server\\QUARVEL", false},
        {"Drivewake.txt", "", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
        EXPECT_EQ(IsDefaultFolder(c.path, "QUARVEL"), c.isDefault) << c.path;
    }
    // The company is an argument, so the same path may be default for one company and not for
    // another.
    EXPECT_TRUE(IsDefaultFolder("D:\\Other Co\\Drivewake.txt", "Other Co"));
    EXPECT_FALSE(IsDefaultFolder("D:\\QUARVEL\\Drivewake.txt", "Other Co"));
}

// Links in the keep-awake file's way. Final paths as the system gives them: "\\?\" and the path,
// links resolved.
TEST(WriteCycle, JudgePlaceRefusesLinksInTheFilesWay) {
    const auto sameName = [](std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    using V = PlaceVerdict;
    using O = std::optional<std::string>;
    const std::string kFile = "D:\\QUARVEL\\Drivewake.txt";
    const std::string kOwn = "D:\\Mine\\Drivewake.txt";  // a location the user chose
    struct Case {
        const char* name;
        FilePlace place;
        V verdict;
    };
    const Case cases[] = {
        // Nothing opened yet: only what the path shows.
        {"plain, before opening", {kFile, true, false, false, {}, {}}, V::Write},
        {"link at the file", {kFile, true, false, true, {}, {}}, V::Refuse},
        {"junction at the default folder", {kFile, true, true, false, {}, {}}, V::Refuse},
        {"link at the user's own folder", {kOwn, false, true, false, {}, {}}, V::Write},
        {"link at the file in the user's folder", {kOwn, false, false, true, {}, {}}, V::Refuse},
        // Opened: the handle's final path.
        {"opened, the path itself", {kFile, true, false, false, O("\\\\?\\" + kFile), {}}, V::Write},
        {"opened, the path in other case", {kFile, true, false, false, O("\\\\?\\d:\\quarvel\\DRIVEWAKE.TXT"), {}},
         V::Write},
        {"opened, elsewhere: the folder decides", {kFile, true, false, false, O("\\\\?\\C:\\Windows\\win.ini"), {}},
         V::AskFolder},
        {"opened through a link that shows none", {kFile, true, false, false, O("\\\\?\\C:\\Windows\\win.ini"),
                                                   O("\\\\?\\D:\\QUARVEL")},
         V::Refuse},
        {"the user's folder link, the file in it", {kOwn, false, false, false, O("\\\\?\\E:\\Real\\Drivewake.txt"),
                                                    O("\\\\?\\E:\\Real")},
         V::Write},
        {"the user's folder link, the file elsewhere", {kOwn, false, false, false, O("\\\\?\\E:\\Real\\other.txt"),
                                                        O("\\\\?\\E:\\Real")},
         V::Refuse},
        {"a share: the file in the folder", {kOwn, false, false, false, O("\\\\?\\UNC\\srv\\s\\Mine\\Drivewake.txt"),
                                             O("\\\\?\\UNC\\srv\\s\\Mine\\")},
         V::Write},
        {"the folder could not be opened", {kOwn, false, false, false, O("\\\\?\\E:\\Real\\Drivewake.txt"), O("")},
         V::Refuse},
        {"the file system cannot tell", {kFile, true, false, false, {}, O("\\\\?\\D:\\QUARVEL")}, V::Write},
        {"opened, and the link seen by the handle", {kFile, true, false, true, O("\\\\?\\" + kFile), {}}, V::Refuse},
    };
    for (const Case& c : cases) EXPECT_EQ(JudgePlace(c.place, sameName), c.verdict) << c.name;
}

TEST(WriteCycle, AfterWriteActionDeleteWinsOverHide) {
    struct Case {
        bool autoDelete;
        bool autoHide;
        AfterWrite action;
    };
    // All four combinations are listed. With both options on, a deleted file has nothing left to
    // hide.
    const Case cases[] = {
        {false, false, AfterWrite::Normal},
        {false, true, AfterWrite::HideSystem},
        {true, false, AfterWrite::Delete},
        {true, true, AfterWrite::Delete},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterWriteAction(c.autoDelete, c.autoHide), c.action) << c.autoDelete << c.autoHide;
}

TEST(WriteCycle, MessagesTranslateEachSentenceAndBreakWithOneCR) {
    auto identity = [](std::string_view text) { return std::string(text); };
    // Wrapping each translated piece shows where translation begins and ends: the path, its quotes
    // and the full stop after them stay outside the marks, while the stop of "Access is denied."
    // belongs to the translated text.
    auto marking = [](std::string_view text) { return "<" + std::string(text) + ">"; };
    const std::string path = "D:\\My Files\\keep.txt";
    struct Case {
        CycleFailure failure;
        // Affects WriteFailed only: without administrator rights a second sentence is added after
        // a CR. A missing file reads the same either way.
        bool admin;
        bool marked;
        const char* expected;
    };
    const Case cases[] = {
        {CycleFailure::FileMissing, true, false, "Cannot create file \"D:\\My Files\\keep.txt\". File not found!"},
        {CycleFailure::FileMissing, false, false, "Cannot create file \"D:\\My Files\\keep.txt\". File not found!"},
        {CycleFailure::WriteFailed, true, false, "Cannot create file \"D:\\My Files\\keep.txt\". Access is denied."},
        {CycleFailure::WriteFailed, false, false,
         "Cannot create file \"D:\\My Files\\keep.txt\". Access is denied.\rTry to run as Administrator."},
        {CycleFailure::FileMissing, false, true, "<Cannot create file> \"D:\\My Files\\keep.txt\". <File not found!>"},
        {CycleFailure::WriteFailed, true, true, "<Cannot create file> \"D:\\My Files\\keep.txt\". <Access is denied.>"},
        {CycleFailure::WriteFailed, false, true,
         "<Cannot create file> \"D:\\My Files\\keep.txt\". <Access is denied.>\r<Try to run as Administrator.>"},
    };
    for (const Case& c : cases) {
        std::string text = c.marked ? CycleMessage(c.failure, path, c.admin, marking)
                                    : CycleMessage(c.failure, path, c.admin, identity);
        EXPECT_EQ(text, c.expected);
        // Checked apart from the comparison, so an expected text edited to contain a line feed
        // would still fail.
        EXPECT_EQ(text.find('\n'), std::string::npos) << c.expected;
    }
}

// ---- links ----

TEST(Links, HelpAddressUsesTheLowerCaseProductWithDashes) {
    EXPECT_EQ(HelpAddress("Drivewake", "www.example.com"), "http://www.example.com/help/drivewake/");
    // Each space becomes its own dash, so two spaces give two dashes and are not merged.
    EXPECT_EQ(HelpAddress("My Drive  Tool", "host.test"), "http://host.test/help/my-drive--tool/");
}

TEST(Links, AutostartCommandQuotesThePath) {
    // The path contains spaces, so without quotes it would split into several arguments. The
    // switch stays outside them and must remain one that IsAutoSwitch accepts.
    EXPECT_EQ(AutostartCommand("C:\\Program Files\\Drive Tools\\dvwake.exe"),
              "\"C:\\Program Files\\Drive Tools\\dvwake.exe\" /auto");
}

// The whole argument has to match: spaces are not trimmed, quotes are not stripped, and neither
// "/aut" nor "/autox" passes. Only letter case is ignored.
TEST(Links, AutoSwitchIsExactlySlashAutoInAnyCase) {
    struct Case {
        const char* argument;
        bool isAuto;
    };
    const Case cases[] = {
        {"/auto", true},   {"/AUTO", true},    {"/AuTo", true},  {"-auto", false},
        {"auto", false},   {"/auto ", false},  {" /auto", false}, {"/autox", false},
        {"/aut", false},   {"\"/auto\"", false}, {"", false},
    };
    // The quotes in the failure message make the stray space in "/auto " visible.
    for (const Case& c : cases) EXPECT_EQ(IsAutoSwitch(c.argument), c.isAuto) << '"' << c.argument << '"';
}

TEST(Links, ResumeSwitchIsExactlyTheRestartsSwitchInAnyCase) {
    for (const char* argument : {"/resume", "/RESUME", "/Resume"}) EXPECT_TRUE(IsResumeSwitch(argument)) << argument;
    for (const char* argument : {"/auto", "resume", "-resume", "/resume ", "/resumex", ""})
        EXPECT_FALSE(IsResumeSwitch(argument)) << '"' << argument << '"';
}

// ---- Pause on Battery Power ----

TEST(CyclePause, OnlyBatteryPowerWithTheOptionOnPauses) {
    struct Case {
        bool option;
        unsigned char acLine;  // ACLineStatus
        bool paused;
    };
    const Case cases[] = {
        {true, 0, true},    {true, 1, false},  {true, 255, false},  // unknown counts as mains
        {true, 2, false},   {false, 0, false}, {false, 1, false}, {false, 255, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CyclePaused(c.option, c.acLine), c.paused) << c.option << " " << int(c.acLine);
}

}  // namespace
}  // namespace dw
