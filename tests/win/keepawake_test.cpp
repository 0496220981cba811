// The keep-awake file on a real folder: whole-file replacement, the attributes an earlier cycle or
// the user left behind, failures, and the stamp text.
#include "base/files.h"
#include "engine/keepawake.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/winerror.h"
#include "base/winstr.h"
#include "engine/writecycle.h"
#include "testfs.h"
#include "../common/winemount.h"

namespace dw {
namespace {

constexpr DWORD kSticky = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY;

class KeepAwakeFile : public ::testing::Test {
protected:
    std::wstring FileW() const { return scratch_.Path(L"Drivewake.txt"); }
    std::string File() const { return Narrow(FileW()); }
    DWORD Attributes() const { return GetFileAttributesW(FileW().c_str()); }

    test::ScratchFolder scratch_;
};

TEST_F(KeepAwakeFile, LeftoverAttributesAreClearedAndTheAskedOnesSet) {
    struct Case {
        const char* name;
        DWORD before;  // left by an earlier cycle or by the user
        AfterWrite action;
    };
    const Case cases[] = {
        {"hidden+system, hide again", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, AfterWrite::HideSystem},
        {"hidden+system, now normal", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, AfterWrite::Normal},
        {"read-only, hide", FILE_ATTRIBUTE_READONLY, AfterWrite::HideSystem},
        {"read-only, normal", FILE_ATTRIBUTE_READONLY, AfterWrite::Normal},
        {"all three, hide", kSticky, AfterWrite::HideSystem},
        {"all three, normal", kSticky, AfterWrite::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(FileW(), std::string(200, 'o') + "\r\nold second line\r\n");
        ASSERT_TRUE(SetFileAttributesW(FileW().c_str(), c.before));
        ASSERT_EQ(Attributes() & kSticky, c.before);

        // The cycle's order: clear, write, then set what the options ask for.
        SetFileNormal(File());
        EXPECT_EQ(Attributes() & kSticky, 0u);
        WriteKeepAwakeFile(File(), "1/2/2026 3:04:05 PM\r\n");
        ASSERT_TRUE(FileExists(File()));
        if (c.action == AfterWrite::HideSystem)
            SetFileHiddenSystem(File());
        else
            SetFileNormal(File());

        const DWORD expected = c.action == AfterWrite::HideSystem ? FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM : 0;
        EXPECT_EQ(Attributes() & kSticky, expected);
        EXPECT_EQ(test::ReadBytes(FileW()), "1/2/2026 3:04:05 PM\r\n");
    }
}

TEST_F(KeepAwakeFile, EveryWriteReplacesTheWholeContent) {
    WriteKeepAwakeFile(File(), "a much longer line than the one that follows it\r\n");
    WriteKeepAwakeFile(File(), "short\r\n");
    EXPECT_EQ(test::ReadBytes(FileW()), "short\r\n");
    WriteKeepAwakeFile(File(), "");
    EXPECT_EQ(test::ReadBytes(FileW()), "");
}

TEST_F(KeepAwakeFile, FailuresThrow) {
    // A folder that does not exist is not created.
    const std::wstring missing = scratch_.Path(L"no such folder\\Drivewake.txt");
    try {
        WriteKeepAwakeFile(Narrow(missing), "x\r\n");
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND)) << e.what();
    }
    EXPECT_FALSE(test::PathExists(scratch_.Path(L"no such folder")));

    // A file that another program holds open without sharing is left alone.
    test::WriteBytes(FileW(), "held\r\n");
    HANDLE held = CreateFileW(FileW().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_THROW(WriteKeepAwakeFile(File(), "x\r\n"), Win32Error);
    CloseHandle(held);
    EXPECT_EQ(test::ReadBytes(FileW()), "held\r\n");

    // A folder where the file should be.
    ASSERT_TRUE(CreateDirectoryW(scratch_.Path(L"folder.txt").c_str(), nullptr));
    EXPECT_THROW(WriteKeepAwakeFile(Narrow(scratch_.Path(L"folder.txt")), "x\r\n"), Win32Error);
}

TEST_F(KeepAwakeFile, ExistenceAndAttributeChangesOnMissingFiles) {
    EXPECT_FALSE(FileExists(File()));
    SetFileNormal(File());  // ignored, no throw
    SetFileHiddenSystem(File());
    EXPECT_FALSE(FileExists(File()));
    EXPECT_FALSE(FileExists(Narrow(scratch_.Folder())));  // a folder is not a file
    EXPECT_TRUE(FolderExists(Narrow(scratch_.Folder())));
    test::WriteBytes(FileW(), "x");
    EXPECT_TRUE(FileExists(File()));
    EXPECT_FALSE(FolderExists(File()));
}

// One drive's step of the cycle as the drive worker runs it.
class WriteStepTest : public KeepAwakeFile {
protected:
    static std::unique_ptr<WriteStep> Step(const std::wstring& path, bool autoDelete, bool autoHide) {
        auto step = std::make_unique<WriteStep>();
        step->path = Narrow(path);
        step->company = "QUARVEL";
        step->content = "1/2/2026 3:04:05 PM\r\n";
        step->autoDelete = autoDelete;
        step->autoHide = autoHide;
        return step;
    }
};

TEST_F(WriteStepTest, WritesTheFileAndLeavesItAsTheOptionsSay) {
    struct Case {
        const char* name;
        bool autoDelete, autoHide;
        bool kept;
        DWORD attributes;  // of the kept file, of those in kSticky
        DWORD before = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;  // left by an earlier cycle or the user
    };
    for (const Case& c : {Case{"delete", true, false, false, 0}, Case{"delete before hide", true, true, false, 0},
                          Case{"hide", false, true, true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
                          Case{"normal", false, false, true, 0},
                          Case{"read-only, delete", true, false, false, 0, FILE_ATTRIBUTE_READONLY},
                          Case{"read-only, hide", false, true, true, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, kSticky},
                          Case{"read-only, normal", false, false, true, 0, FILE_ATTRIBUTE_READONLY}}) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(FileW(), "a longer old content, and a second line\r\n");
        ASSERT_TRUE(SetFileAttributesW(FileW().c_str(), c.before));
        auto step = Step(FileW(), c.autoDelete, c.autoHide);
        step->Run();
        EXPECT_EQ(step->outcome, StepOutcome::Written);
        ASSERT_TRUE(step->micros.has_value()) << "the write was not timed";
        EXPECT_GE(*step->micros, 0);
        EXPECT_EQ(FileExists(File()), c.kept);
        if (!c.kept) continue;
        EXPECT_EQ(test::ReadBytes(FileW()), "1/2/2026 3:04:05 PM\r\n");
        EXPECT_EQ(Attributes() & kSticky, c.attributes);
    }
}

TEST_F(WriteStepTest, CreatesOnlyTheDefaultFolderAndAFailedWriteHasNoTime) {
    // A folder that is not the drive's default one is never created.
    auto elsewhere = Step(scratch_.Path(L"missing\\Drivewake.txt"), true, false);
    elsewhere->Run();
    EXPECT_EQ(elsewhere->outcome, StepOutcome::Failed);
    EXPECT_FALSE(elsewhere->micros.has_value());
    EXPECT_FALSE(test::PathExists(scratch_.Path(L"missing")));

    // The default folder of a drive: its root, then the company's name (on the prefix's C:, taken
    // away again unless something else is in it).
    const std::wstring folder = L"C:\\QUARVEL";
    const bool folderWasThere = test::PathExists(folder);
    const std::wstring file = folder + L"\\" + test::UniqueName(L"step-") + L".txt";
    auto onDrive = Step(file, false, false);
    onDrive->Run();
    EXPECT_EQ(onDrive->outcome, StepOutcome::Written);
    EXPECT_EQ(test::ReadBytes(file), "1/2/2026 3:04:05 PM\r\n");
    DeleteFileW(file.c_str());
    if (!folderWasThere) RemoveDirectoryW(folder.c_str());
}

// Links in the file's way, as somebody else who can write the volume would leave them. Wine shows
// a Unix link to a folder as a reparse point; a link to a file shows nothing and is followed, so
// the final path of the opened file is what tells it.
class LinkedPlaceTest : public WriteStepTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(CreateDirectoryW(scratch_.Path(L"elsewhere").c_str(), nullptr));
        test::WriteBytes(Victim(), kPrecious);
    }
    void TearDown() override {
        for (const std::wstring& link : links_) winebed::RemoveUnixLink(link);
    }
    std::wstring Victim() const { return scratch_.Path(L"elsewhere\\Drivewake.txt"); }
    void Link(const std::wstring& target, const std::wstring& link) {
        winebed::MakeUnixSymlink(target, link);
        links_.push_back(link);
    }
    // The victim exactly as it was: its content, and none of the attributes a cycle sets.
    void ExpectVictimUntouched() const {
        EXPECT_EQ(test::ReadBytes(Victim()), kPrecious);
        EXPECT_EQ(GetFileAttributesW(Victim().c_str()) & kSticky, 0u);
    }

    static inline const std::string kPrecious = "somebody's own file, longer than a stamp line\r\n";
    std::vector<std::wstring> links_;
};

TEST_F(LinkedPlaceTest, ALinkAtTheFileIsRefusedWhateverTheOptions) {
    Link(Victim(), FileW());
    for (const auto& [autoDelete, autoHide] : {std::pair{false, true}, {false, false}, {true, false}}) {
        SCOPED_TRACE(testing::Message() << "delete " << autoDelete << ", hide " << autoHide);
        auto step = Step(FileW(), autoDelete, autoHide);
        step->Run();
        EXPECT_EQ(step->outcome, StepOutcome::Failed);
        EXPECT_FALSE(step->micros.has_value());
        ExpectVictimUntouched();
        EXPECT_TRUE(winebed::EntryListed(FileW())) << "the link itself is left for its owner";
    }
    try {
        WriteKeepAwakeFile(File(), "x\r\n");
        ADD_FAILURE() << "written through a link";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << e.what();
    }
    ExpectVictimUntouched();
}

TEST_F(LinkedPlaceTest, AJunctionAtTheDefaultFolderIsRefused) {
    test::WineDrive drive(test::FreeDriveLetter());
    Link(scratch_.Path(L"elsewhere"), drive.Path(L"QUARVEL"));
    ASSERT_NE(GetFileAttributesW(drive.Path(L"QUARVEL").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u)
        << "Wine no longer shows a link to a folder as a reparse point";
    auto step = Step(drive.Path(L"QUARVEL\\Drivewake.txt"), false, true);
    step->Run();
    EXPECT_EQ(step->outcome, StepOutcome::Failed);
    ExpectVictimUntouched();
}

TEST_F(LinkedPlaceTest, AFolderLinkOfTheUsersOwnKeepsWorking) {
    // The user chose a file location through a folder link of their own: the file lives where the
    // link leads, and is written there.
    Link(scratch_.Path(L"elsewhere"), scratch_.Path(L"mine"));
    const std::wstring chosen = scratch_.Path(L"mine\\Drivewake.txt");
    auto step = Step(chosen, false, true);
    step->Run();
    EXPECT_EQ(step->outcome, StepOutcome::Written);
    EXPECT_EQ(test::ReadBytes(Victim()), "1/2/2026 3:04:05 PM\r\n");
    EXPECT_EQ(GetFileAttributesW(Victim().c_str()) & kSticky, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    // ... and a link at the file inside it is still refused.
    SetFileAttributesW(Victim().c_str(), FILE_ATTRIBUTE_NORMAL);
    test::WriteBytes(Victim(), kPrecious);
    test::WriteBytes(scratch_.Path(L"other.txt"), "other\r\n");
    Link(scratch_.Path(L"other.txt"), scratch_.Path(L"elsewhere\\link.txt"));
    auto linked = Step(scratch_.Path(L"mine\\link.txt"), false, false);
    linked->Run();
    EXPECT_EQ(linked->outcome, StepOutcome::Failed);
    EXPECT_EQ(test::ReadBytes(scratch_.Path(L"other.txt")), "other\r\n");
}

std::string Formatted(bool date, const SYSTEMTIME& t) {
    wchar_t buffer[128] = {};
    int n = date ? GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buffer, 128, nullptr)
                 : GetTimeFormatEx(LOCALE_NAME_USER_DEFAULT, 0, &t, nullptr, buffer, 128);
    return n > 0 ? Narrow(buffer) : std::string();
}

TEST(LocalStamp, IsTheLocaleShortDateABlankAndTheLongTime) {
    // Formatted before and after: when both agree (same second), the stamp must be exactly that.
    for (int attempt = 0; attempt < 5; ++attempt) {
        SYSTEMTIME before{}, after{};
        GetLocalTime(&before);
        const std::string stamp = LocalStamp();
        GetLocalTime(&after);
        const std::string expected = Formatted(true, before) + " " + Formatted(false, before);
        if (expected != Formatted(true, after) + " " + Formatted(false, after)) continue;
        ASSERT_FALSE(Formatted(true, before).empty());
        EXPECT_EQ(stamp, expected);
        EXPECT_EQ(stamp.find_first_of("\r\n"), std::string::npos);
        EXPECT_NE(stamp.back(), ' ');
        return;
    }
    FAIL() << "the clock moved on during every attempt";
}

}  // namespace
}  // namespace dw
