// Drive readiness, volume labels and the logical drive list against drives mapped while the test
// runs: a labelled one, an unlabelled one and one whose folder is missing (listed, not ready).
#include "engine/drives.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testfs.h"

namespace dw {
namespace {

using test::WineDrive;

// Maps a free letter; nullptr when there is none.
std::unique_ptr<WineDrive> Map(const std::string& label) {
    wchar_t letter = test::FreeDriveLetter();
    if (!letter) return nullptr;
    return std::make_unique<WineDrive>(letter, label);
}

// Gives nullptr when no letter is free, as Map does, so callers assert the result before they use
// it.
std::unique_ptr<WineDrive> MapDangling() {
    wchar_t letter = test::FreeDriveLetter();
    if (!letter) return nullptr;
    return std::make_unique<WineDrive>(letter, WineDrive::Dangling);
}

// Takes upper-case letters only: 'D' is 68 - 65 + 97 = 100, which is 'd'.
char Lower(char letter) { return static_cast<char>(letter - 'A' + 'a'); }

TEST(Drives, SystemDriveIsListedAndReady) {
    EXPECT_NE(LogicalDriveLetters().find('C'), std::string::npos);
    EXPECT_TRUE(IsDriveReady('C'));
    EXPECT_TRUE(IsDriveReady('c'));
}

TEST(Drives, LabelIsReadInUpperCase) {
    struct Case {
        const char* label;  // as the volume holds it
        const char* shown;
    };
    const Case cases[] = {
        {"backup", "BACKUP"},
        {"Mixed Case 2", "MIXED CASE 2"},
        {"ALREADY", "ALREADY"},
    };
    for (const Case& c : cases) {
        // The mapping lives for one pass of the loop, so each label is read from a drive of its
        // own.
        auto drive = Map(c.label);
        ASSERT_TRUE(drive) << "no free drive letter";
        EXPECT_TRUE(IsDriveReady(drive->LetterA())) << c.label;
        EXPECT_EQ(ReadVolumeLabel(drive->LetterA()), c.shown);
        EXPECT_EQ(ReadVolumeLabel(Lower(drive->LetterA())), c.shown);
    }
}

TEST(Drives, UnlabelledDriveIsReadyWithEmptyLabel) {
    auto drive = Map("");
    ASSERT_TRUE(drive) << "no free drive letter";
    EXPECT_TRUE(IsDriveReady(drive->LetterA()));
    EXPECT_TRUE(IsDriveReady(Lower(drive->LetterA())));
    // An empty label alone does not tell this drive from one that is not ready, which also reads
    // as ""; only IsDriveReady separates them.
    EXPECT_EQ(ReadVolumeLabel(drive->LetterA()), "");
    EXPECT_NE(LogicalDriveLetters().find(drive->LetterA()), std::string::npos);
}

TEST(Drives, DriveWithoutMediumIsListedButNotReady) {
    auto drive = MapDangling();
    ASSERT_TRUE(drive) << "no free drive letter";
    EXPECT_NE(LogicalDriveLetters().find(drive->LetterA()), std::string::npos);
    EXPECT_FALSE(IsDriveReady(drive->LetterA()));
    EXPECT_EQ(ReadVolumeLabel(drive->LetterA()), "");
}

TEST(Drives, ListFollowsDrivesThatComeAndGo) {
    // Kept outside the block because the drive object, and its mapping with it, is gone when the
    // questions after the block are asked.
    char letter = 0;
    {
        auto drive = Map("gone soon");
        ASSERT_TRUE(drive) << "no free drive letter";
        letter = drive->LetterA();
        // Fetched once, so the search and the order check look at the same list. The strict
        // comparison below also catches a repeat: "CDD" fails at i = 2.
        std::string letters = LogicalDriveLetters();
        EXPECT_NE(letters.find(letter), std::string::npos) << letters;
        // The system's order: alphabetical, each letter once.
        for (size_t i = 1; i < letters.size(); ++i) EXPECT_LT(letters[i - 1], letters[i]) << letters;
    }
    EXPECT_EQ(LogicalDriveLetters().find(letter), std::string::npos);
    EXPECT_FALSE(IsDriveReady(letter));
    EXPECT_EQ(ReadVolumeLabel(letter), "");
}

TEST(Drives, NotALetterIsNeverReady) {
    // '@' and '[' sit just outside 'A' to 'Z', '`' and '{' just outside 'a' to 'z', so a range
    // check that is off by one at either end shows here. The code is printed as a number because
    // '\0' would not be readable.
    for (char c : {'\0', '1', '@', '[', '`', '{'}) EXPECT_FALSE(IsDriveReady(c)) << static_cast<int>(c);
}

// The drive worker asks while the window thread works on: the mode changed is the asking
// thread's, and it is put back.
TEST(Drives, ErrorModeIsPutBack) {
    auto dangling = MapDangling();
    ASSERT_TRUE(dangling) << "no free drive letter";
    const DWORD original = GetThreadErrorMode();
    const UINT process = GetErrorMode();
    const DWORD modes[] = {0, SEM_NOOPENFILEERRORBOX, SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX};
    for (DWORD mode : modes) {
        ASSERT_TRUE(SetThreadErrorMode(mode, nullptr));
        IsDriveReady('C');
        EXPECT_EQ(GetThreadErrorMode(), mode);
        IsDriveReady(dangling->LetterA());
        EXPECT_EQ(GetThreadErrorMode(), mode);
        ReadVolumeLabel(dangling->LetterA());
        EXPECT_EQ(GetThreadErrorMode(), mode);
        EXPECT_EQ(GetErrorMode(), process) << "the process's mode was changed";
    }
    SetThreadErrorMode(original, nullptr);
}

// The drive list's scan: the labels are read only when the ready letters differ from the rows'.
TEST(Drives, ScanReadsTheLabelsOnlyWhenTheReadyDrivesDifferFromTheRows) {
    auto drive = Map("scan me");
    auto dangling = MapDangling();
    ASSERT_TRUE(drive && dangling) << "no free drive letter";
    std::string ready;
    for (char letter : LogicalDriveLetters())
        if (IsDriveReady(letter)) ready += letter;
    ASSERT_NE(ready.find(drive->LetterA()), std::string::npos);

    DriveScan same;
    same.rowLetters = ready;
    same.Run();
    EXPECT_FALSE(same.changed.has_value()) << "the rows were to be rebuilt for the same drives";

    DriveScan fresh;  // the rows of a list that is still empty
    fresh.Run();
    ASSERT_TRUE(fresh.changed.has_value());
    std::string letters;
    std::string label;
    for (const ReadyDrive& d : *fresh.changed) {
        letters += d.letter;
        if (d.letter == drive->LetterA()) label = d.label;
    }
    EXPECT_EQ(letters, ready);
    EXPECT_EQ(label, "SCAN ME");
    EXPECT_EQ(letters.find(dangling->LetterA()), std::string::npos) << "a drive that is not ready was listed";
}

}  // namespace
}  // namespace dw
