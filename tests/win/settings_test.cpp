// The settings file on disk: where it goes, opening missing and damaged files, failed flushes,
// and a writer killed in the middle of a flush.
#include "settings/settings.h"

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "settings/inifile.h"
#include "base/winerror.h"
#include "base/winstr.h"
#include "fixtures/flushloop.h"
#include "testfs.h"
#include "../common/settingsfile.h"

namespace dw {
namespace {

using winebed::IniValue;

// Returns the current user's roaming application data folder as the shell reports it, or an empty
// string when the shell call fails; the caller asserts on the empty case.
std::wstring AppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    return path;
}

// ---- choosing the folder ----

TEST(SettingsFolder, ProbeLeavesNothingBehind) {
    test::ScratchFolder scratch;
    EXPECT_TRUE(IsFolderWritable(scratch.Folder()));
    // A second probe of the same folder, now with a trailing separator. It would also fail if the
    // first one had left its chk.tmp behind, since an existing probe file makes the folder count
    // as not writable.
    EXPECT_TRUE(IsFolderWritable(scratch.Folder() + L"\\"));
    EXPECT_FALSE(test::PathExists(scratch.Path(L"chk.tmp")));
    EXPECT_FALSE(IsFolderWritable(scratch.Path(L"missing")));

    // The result ends in exactly one backslash whether or not the folder was passed with one, and
    // a writable folder is used directly, with no company or product part added.
    EXPECT_EQ(ChooseSettingsDir(scratch.Folder(), "QUARVEL", "Drivewake"), scratch.Folder() + L"\\");
    EXPECT_EQ(ChooseSettingsDir(scratch.Folder() + L"\\", "QUARVEL", "Drivewake"), scratch.Folder() + L"\\");
}

TEST(SettingsFolder, LeftoverProbeFileLeadsToThePerUserFolder) {
    test::ScratchFolder exeFolder;
    // An existing chk.tmp is enough to make the probe fail, so the folder counts as not writable
    // without any change to its permissions.
    test::WriteBytes(exeFolder.Path(L"chk.tmp"), "left over");
    EXPECT_FALSE(IsFolderWritable(exeFolder.Folder()));
    EXPECT_EQ(test::ReadBytes(exeFolder.Path(L"chk.tmp")), "left over");  // the probe does not touch it

    // A company name of this run only, so that the test sees both folders being created.
    const std::wstring appData = AppDataFolder();
    ASSERT_FALSE(appData.empty());
    const std::wstring company = test::UniqueName(L"QUARVEL-");
    const std::wstring companyFolder = appData + L"\\" + company;
    // Without this check, folders left by something else would let the test pass even if
    // ChooseSettingsDir created nothing.
    ASSERT_FALSE(test::PathExists(companyFolder));

    const std::wstring chosen = ChooseSettingsDir(exeFolder.Folder(), Narrow(company), "Drivewake");
    EXPECT_EQ(chosen, companyFolder + L"\\Drivewake\\");
    EXPECT_TRUE(test::PathExists(chosen));
    EXPECT_TRUE(IsFolderWritable(chosen));
    // Existing folders are fine the next time.
    EXPECT_EQ(ChooseSettingsDir(exeFolder.Folder(), Narrow(company), "Drivewake"), chosen);
    // From the choice of the folder down to here the checks are EXPECTs, which do not leave the
    // test, so a failed one still reaches this removal from the real user profile.
    test::RemoveTree(companyFolder);
}

// ---- opening and flushing ----

class SettingsFileTest : public ::testing::Test {
protected:
    std::wstring Ini() const { return scratch_.Path(L"settings.ini"); }

    // The file as it is on disk now; fails the test when it is not a complete settings file.
    std::string OnDisk() const {
        std::optional<std::string> bytes = test::ReadBytes(Ini());
        if (!bytes) {
            ADD_FAILURE() << "settings.ini cannot be read";
            // ADD_FAILURE records the failure and carries on, and the ASSERT macros cannot be used
            // in a function that returns a value. The empty string lets the caller's own checks
            // run on.
            return {};
        }
        // Starts as true, so the check below passes only if Parse itself reports the text as
        // undamaged.
        bool damaged = true;
        IniStore store = IniStore::Parse(*bytes, &damaged);
        EXPECT_FALSE(damaged);
        // Parsing alone could accept text that a flush would not write, such as bare LF line ends.
        // Comparing with the store's own output demands the exact bytes.
        EXPECT_EQ(store.Serialize(), *bytes);
        return *bytes;
    }

    test::ScratchFolder scratch_;
};

TEST_F(SettingsFileTest, MissingFileGivesAnEmptyStoreAndTheFirstFlushCreatesIt) {
    SettingsFile settings;
    settings.Open(Ini());
    EXPECT_TRUE(settings.Store().Empty());
    EXPECT_FALSE(test::PathExists(Ini()));

    settings.WriteInteger("Settings", "Interval", 45);
    settings.Flush();
    // Pins the exact format: UTF-8 byte order mark, CRLF line ends and a blank line after the
    // section.
    EXPECT_EQ(test::ReadBytes(Ini()), "\xEF\xBB\xBF[Settings]\r\nInterval=45\r\n\r\n");
    EXPECT_FALSE(test::PathExists(Ini() + L".new"));
}

TEST_F(SettingsFileTest, ExistingFileIsLoadedAndKeptWhole) {
    // Bare LF line ends and no byte order mark: text in a form that a flush does not produce still
    // has to load.
    test::WriteBytes(Ini(), "[Settings]\nInterval=45\nDrive=CD\n\n[FileLocations]\nD=D:\\x.txt\n");
    SettingsFile settings;
    settings.Open(Ini());
    // Section and key are found whatever their case: "settings"/"interval" gives the stored 45 and
    // not the default 30.
    EXPECT_EQ(settings.ReadInteger("settings", "interval", 30), 45);
    EXPECT_EQ(settings.ReadString("FileLocations", "D", ""), "D:\\x.txt");

    // One key changes but the flush has to carry over the rest, so the untouched keys and the
    // other section are checked below as well.
    settings.WriteString("Settings", "Drive", "C");
    settings.Flush();
    std::string disk = OnDisk();
    EXPECT_EQ(IniValue(disk, "Settings", "Drive"), "C");
    EXPECT_EQ(IniValue(disk, "Settings", "Interval"), "45");
    EXPECT_EQ(IniValue(disk, "FileLocations", "D"), "D:\\x.txt");
    EXPECT_FALSE(test::PathExists(Ini() + L".bad"));
}

// A file that cannot be loaded stays as it is until the first flush, which keeps it as
// settings.ini.bad (replacing an older one) and writes the new store in its place.
TEST_F(SettingsFileTest, DamagedFileGivesAnEmptyStoreAndIsKeptAsBadByTheFirstFlush) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"NUL bytes after a power loss", std::string(300, '\0')},
        {"UTF-16", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0D\0=\0C\0\r\0\n\0", 22)},
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\x00\x00", 9)},
        {"too big", "[Settings]\r\nDrive=CD\r\n" + std::string(kMaxIniFileBytes, ';')},
    };
    const std::wstring bad = Ini() + L".bad";
    test::WriteBytes(bad, "an older one");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteBytes(Ini(), c.bytes);
        const std::optional<std::string> badBefore = test::ReadBytes(bad);
        SettingsFile settings;
        settings.Open(Ini());
        EXPECT_TRUE(settings.Store().Empty());
        EXPECT_EQ(settings.ReadString("Settings", "Drive", "none"), "none");
        EXPECT_EQ(test::ReadBytes(Ini()), c.bytes) << "touched before anything changed";
        EXPECT_EQ(test::ReadBytes(bad), badBefore);

        settings.WriteString("Settings", "Interval", "60");
        settings.Flush();
        EXPECT_TRUE(test::ReadBytes(bad) == c.bytes) << "settings.ini.bad does not hold the old bytes";
        std::string disk = OnDisk();
        EXPECT_EQ(IniValue(disk, "Settings", "Interval"), "60");
        EXPECT_EQ(IniValue(disk, "Settings", "Drive"), std::nullopt);

        // Later flushes replace the new file only.
        settings.WriteString("Settings", "Drive", "E");
        settings.Flush();
        EXPECT_TRUE(test::ReadBytes(bad) == c.bytes);
        EXPECT_EQ(IniValue(OnDisk(), "Settings", "Drive"), "E");
    }
}

// A line in the ANSI code page and a stray control character lose nothing: the file is read, and
// the first flush writes it back in UTF-8 without keeping a copy aside.
TEST_F(SettingsFileTest, AnsiLinesAndControlCharactersAreRead) {
    test::WriteBytes(Ini(), "[Settings]\r\nInterval=45\x1B\r\nShowErrors=ON\r\n\r\n"
                            "[FileLocations]\r\nD=D:\\Sicherung\\M\xFCller.txt\r\n");
    SettingsFile settings;
    settings.Open(Ini());
    EXPECT_EQ(settings.ReadInteger("Settings", "Interval", 30), 45);
    EXPECT_EQ(settings.ReadString("FileLocations", "D", ""), FromAnsi("D:\\Sicherung\\M\xFCller.txt"));
    EXPECT_EQ(settings.ReadString("FileLocations", "D", ""), "D:\\Sicherung\\M\xC3\xBCller.txt")
        << "the test prefix's ANSI code page is not Windows-1252";

    settings.WriteString("Settings", "Drive", "D");
    settings.Flush();
    const std::string disk = OnDisk();
    EXPECT_EQ(IniValue(disk, "Settings", "Interval"), "45");
    EXPECT_EQ(IniValue(disk, "FileLocations", "D"), "D:\\Sicherung\\M\xC3\xBCller.txt");
    EXPECT_FALSE(test::PathExists(Ini() + L".bad"));
}

// Opens settings.ini without sharing, as an editor, a backup tool or a virus scanner may, and lets
// go after `holdMs` (from another thread), or when the holder is destroyed.
class FileHolder {
public:
    FileHolder(const std::wstring& path, DWORD holdMs)
        : file_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        EXPECT_NE(file_, INVALID_HANDLE_VALUE);
        if (holdMs != INFINITE) releaser_ = std::thread([this, holdMs] {
            Sleep(holdMs);
            Release();
        });
    }
    ~FileHolder() {
        if (releaser_.joinable()) releaser_.join();
        Release();
    }
    void Release() {
        HANDLE file = file_.exchange(INVALID_HANDLE_VALUE);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }

private:
    std::atomic<HANDLE> file_;
    std::thread releaser_;
};

// Held for a moment while the store is opened: it is waited for and read.
TEST_F(SettingsFileTest, FileHeldForAMomentAtOpeningIsWaitedFor) {
    const std::string text = "[Settings]\r\nInterval=45\r\n\r\n";
    test::WriteBytes(Ini(), text);
    SettingsFile settings;
    {
        FileHolder holder(Ini(), 500);
        settings.Open(Ini());
    }
    EXPECT_EQ(settings.ReadInteger("Settings", "Interval", 30), 45);
    settings.WriteString("Settings", "Drive", "D");
    settings.Flush();
    EXPECT_EQ(IniValue(OnDisk(), "Settings", "Interval"), "45");
    EXPECT_FALSE(test::PathExists(Ini() + L".bad"));
}

// Held through the whole wait: what the user had may be intact, so it is neither moved aside nor
// written over, also once it is free again; every flush says why.
TEST_F(SettingsFileTest, FileHeldThroughOpeningIsNeverMovedAsideOrWrittenOver) {
    const std::string text = "[Settings]\r\nInterval=45\r\n\r\n";
    test::WriteBytes(Ini(), text);
    SettingsFile settings;
    {
        FileHolder holder(Ini(), INFINITE);
        settings.Open(Ini());
        EXPECT_TRUE(settings.Store().Empty());
        settings.WriteString("Settings", "Drive", "D");
        EXPECT_THROW(settings.Flush(), Win32Error);
    }
    try {
        settings.Flush();
        ADD_FAILURE() << "the flush after the file was free again wrote it";
    } catch (const Win32Error& e) {
        EXPECT_EQ(e.Code(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        EXPECT_NE(std::string(e.what()).find("settings.ini"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadBytes(Ini()), text);
    EXPECT_FALSE(test::PathExists(Ini() + L".bad"));
    EXPECT_FALSE(test::PathExists(Ini() + L".new"));
    EXPECT_EQ(settings.ReadString("Settings", "Drive", ""), "D");  // kept in the store
}

// When the unloadable file cannot be moved aside, the flush fails and leaves it alone; the change
// waits in the store for a flush that can.
TEST_F(SettingsFileTest, DamagedFileThatCannotBeKeptIsNotWrittenOver) {
    const std::string damaged(256, '\0');
    const std::wstring bad = Ini() + L".bad";
    struct Case {
        const char* name;
        std::function<void()> block, unblock;
    };
    const Case cases[] = {
        {"settings.ini.bad is a folder",
         [&] {
             ASSERT_TRUE(CreateDirectoryW(bad.c_str(), nullptr));
             test::WriteBytes(bad + L"\\inside.txt", "x");
         },
         [&] { test::RemoveTree(bad); }},
        {"settings.ini is read-only", [&] { ASSERT_TRUE(SetFileAttributesW(Ini().c_str(), FILE_ATTRIBUTE_READONLY)); },
         [&] { ASSERT_TRUE(SetFileAttributesW(Ini().c_str(), FILE_ATTRIBUTE_NORMAL)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteFileW(bad.c_str());
        test::WriteBytes(Ini(), damaged);
        SettingsFile settings;
        settings.Open(Ini());
        ASSERT_NO_FATAL_FAILURE(c.block());

        settings.WriteString("Settings", "Drive", "D");
        EXPECT_THROW(settings.Flush(), Win32Error);
        EXPECT_EQ(test::ReadBytes(Ini()), damaged);
        EXPECT_FALSE(test::PathExists(Ini() + L".new"));
        EXPECT_EQ(settings.ReadString("Settings", "Drive", ""), "D");

        ASSERT_NO_FATAL_FAILURE(c.unblock());
        settings.Flush();
        EXPECT_EQ(test::ReadBytes(bad), damaged);
        EXPECT_EQ(IniValue(OnDisk(), "Settings", "Drive"), "D");
    }
}

TEST_F(SettingsFileTest, FailedFlushKeepsTheChangeForTheNextOne) {
    test::WriteBytes(Ini(), "[Settings]\r\nInterval=30\r\n\r\n");
    SettingsFile settings;
    settings.Open(Ini());
    // Set after Open, so that loading succeeds and the flush is what fails.
    ASSERT_TRUE(SetFileAttributesW(Ini().c_str(), FILE_ATTRIBUTE_READONLY));

    settings.WriteString("Settings", "Drive", "D");
    EXPECT_THROW(settings.Flush(), Win32Error);
    EXPECT_EQ(test::ReadBytes(Ini()), "[Settings]\r\nInterval=30\r\n\r\n");
    // The flush must not clear the user's read-only attribute to get its way.
    EXPECT_TRUE(GetFileAttributesW(Ini().c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(test::PathExists(Ini() + L".new"));
    EXPECT_EQ(settings.ReadString("Settings", "Drive", ""), "D");

    ASSERT_TRUE(SetFileAttributesW(Ini().c_str(), FILE_ATTRIBUTE_NORMAL));
    // The next flush has to bring three things together: "D" from the failed one, this new value,
    // and the 30 loaded at the start.
    settings.WriteString("Settings", "ShowErrors", "ON");
    settings.Flush();
    std::string disk = OnDisk();
    EXPECT_EQ(IniValue(disk, "Settings", "Drive"), "D");
    EXPECT_EQ(IniValue(disk, "Settings", "ShowErrors"), "ON");
    EXPECT_EQ(IniValue(disk, "Settings", "Interval"), "30");
}

// Another program that reads settings.ini at the moment of a flush (a virus scanner, an indexer)
// holds it open, and the file cannot be replaced meanwhile: the flush waits for it, and fails
// only when the file stays held.
TEST_F(SettingsFileTest, FlushWaitsForAReaderThatHoldsTheFileForAMoment) {
    test::WriteBytes(Ini(), "[Settings]\r\nInterval=30\r\n\r\n");
    SettingsFile settings;
    settings.Open(Ini());
    // The reader shares reading, writing and deleting, the most permissive way to open a file, and
    // its open handle still has to hold up the flush.
    auto openForReading = [&] {
        return CreateFileW(Ini().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    };

    HANDLE reader = openForReading();
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // The handle is captured by value, so the thread closes this one whatever `reader` holds
    // later. The flush runs on the test's thread meanwhile and has to outlast the 200 ms.
    std::thread release([reader] {
        Sleep(200);
        CloseHandle(reader);
    });
    settings.WriteString("Settings", "Drive", "D");
    EXPECT_NO_THROW(settings.Flush());
    // The check above does not leave the test when it fails, so the join is reached; destroying a
    // thread that was not joined would end the whole process.
    release.join();
    EXPECT_EQ(IniValue(OnDisk(), "Settings", "Drive"), "D");

    reader = openForReading();
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    settings.WriteString("Settings", "Drive", "E");
    // Nobody lets go of the file this time, so the flush has to give up with an error and leave
    // the earlier "D" on disk.
    EXPECT_THROW(settings.Flush(), Win32Error);
    CloseHandle(reader);
    EXPECT_EQ(IniValue(OnDisk(), "Settings", "Drive"), "D");
    EXPECT_FALSE(test::PathExists(Ini() + L".new"));
}

TEST_F(SettingsFileTest, FlushIntoAMissingFolderThrows) {
    SettingsFile settings;
    // The folder "gone" does not exist. Open treats this like a missing file, and the error
    // surfaces at the flush.
    settings.Open(scratch_.Path(L"gone\\settings.ini"));
    EXPECT_TRUE(settings.Store().Empty());
    settings.WriteString("Settings", "Interval", "60");
    EXPECT_THROW(settings.Flush(), Win32Error);
    EXPECT_EQ(settings.ReadString("Settings", "Interval", ""), "60");
}

TEST_F(SettingsFileTest, NothingIsWrittenAfterStopWriting) {
    SettingsFile settings;
    settings.Open(Ini());
    settings.WriteString("Settings", "Interval", "60");
    settings.Flush();
    // With the file gone, a write after StopWriting would show up as a new settings.ini.
    ASSERT_TRUE(DeleteFileW(Ini().c_str()));
    settings.StopWriting();
    settings.WriteString("Settings", "Interval", "90");
    settings.Flush();
    EXPECT_FALSE(test::PathExists(Ini()));
}

// ---- a writer killed while flushing ----

std::wstring FixtureExe(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L'\\') + 1) + name;
}

// The fixture process, killed at the end at the latest.
class FlushLoop {
public:
    explicit FlushLoop(const std::wstring& iniPath) {
        // The quotes keep paths with spaces in one piece. The string is not const because
        // CreateProcessW may modify the command line buffer it is given.
        std::wstring commandLine = L"\"" + FixtureExe(L"flushloop.exe") + L"\" \"" + iniPath + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &info_))
            ThrowLastError("start flushloop.exe");
        CloseHandle(info_.hThread);
    }
    // Covers a round that a failed ASSERT leaves early. The writer is a local of the test, so it
    // is gone before the fixture removes the scratch folder.
    ~FlushLoop() { Kill(); }
    FlushLoop(const FlushLoop&) = delete;
    FlushLoop& operator=(const FlushLoop&) = delete;

    bool Running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    void Kill() {
        // The handle is cleared at the end, so the destructor does nothing after an explicit Kill.
        if (!info_.hProcess) return;
        TerminateProcess(info_.hProcess, 1);
        // TerminateProcess only starts the termination. Waiting, for up to 10 seconds, lets the
        // process and its file handles go before the test reads the file.
        WaitForSingleObject(info_.hProcess, 10000);
        CloseHandle(info_.hProcess);
        info_.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION info_{};
};

// The file's bytes, waiting while a writer holds it without sharing; nullopt when it cannot be read.
std::optional<std::string> ReadWhenFree(const std::wstring& path) {
    std::optional<std::string> bytes;
    test::WaitFor([&] {
        bytes = test::ReadBytes(path);
        // Another try is made only after a sharing violation; a missing file or another error ends
        // the wait at once with nullopt. The error code has to be read right after the failed
        // read, before another call can change it.
        return bytes || GetLastError() != ERROR_SHARING_VIOLATION;
    });
    return bytes;
}

// Which complete text the bytes are: 0 for `initial`, 1 and 2 for the fixture's two contents.
testing::AssertionResult IsCompleteText(const std::optional<std::string>& bytes, const std::string& initial) {
    if (!bytes) return testing::AssertionFailure() << "settings.ini is missing (error " << GetLastError() << ")";
    if (*bytes == initial) return testing::AssertionSuccess() << "initial";
    bool damaged = true;
    IniStore store = IniStore::Parse(*bytes, &damaged);
    // Catches a text that is cut off or mixed but still parses, because the store would not write
    // it back byte for byte.
    if (damaged || store.Serialize() != *bytes)
        return testing::AssertionFailure() << "damaged settings.ini of " << bytes->size() << " bytes";
    for (bool odd : {false, true}) {
        // Both values must belong to the same flush: an odd Interval with an even Filler matches
        // neither pass. The counts of sections and entries rule out anything extra.
        if (store.ReadString("Settings", "Interval", "") == test::FlushLoopInterval(odd) &&
            store.ReadString("Settings", "Filler", "") == test::FlushLoopFiller(odd) && store.Sections().size() == 1 &&
            store.Sections()[0].entries.size() == 2)
            return testing::AssertionSuccess() << (odd ? "odd" : "even");
    }
    return testing::AssertionFailure() << "settings.ini of " << bytes->size() << " bytes is neither text";
}

TEST_F(SettingsFileTest, KilledWriterNeverLeavesADamagedFile) {
    IniStore first;
    first.WriteString("Settings", "Interval", "30");
    const std::string initial = first.Serialize();

    // The seed appears in the trace of a failure, though the exact moment of a kill also depends
    // on how the two processes are scheduled.
    const unsigned seed = static_cast<unsigned>(GetTickCount64());
    std::mt19937 random(seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Only settings.ini is reset. The folder is not emptied between rounds, so the next writer
        // meets whatever the killed one left beside it.
        test::WriteBytes(Ini(), initial);
        FlushLoop writer(Ini());

        // Wait until the writer is in its loop, checking every state seen on the way.
        bool changed = test::WaitFor(
            [&] {
                auto bytes = ReadWhenFree(Ini());
                // An EXPECT, because the lambda returns a value and an ASSERT could not be used in
                // it.
                EXPECT_TRUE(IsCompleteText(bytes, initial));
                return bytes && *bytes != initial;
            },
            20000);
        ASSERT_TRUE(changed) << "the writer never flushed (running: " << writer.Running() << ")";

        // Read along for a random while, then kill it wherever it is.
        const ULONGLONG until = GetTickCount64() + std::uniform_int_distribution<int>(0, 40)(random);
        // The file is read at least once even when the random time is 0 ms.
        do {
            auto bytes = ReadWhenFree(Ini());
            ASSERT_TRUE(IsCompleteText(bytes, initial));
            // Once the writer has replaced the initial text, no later read may find it again.
            ASSERT_NE(*bytes, initial);
        } while (GetTickCount64() < until);
        // If the writer had already ended by itself, the kill would interrupt nothing and the
        // round would prove nothing.
        ASSERT_TRUE(writer.Running());
        writer.Kill();

        auto bytes = ReadWhenFree(Ini());
        // The check that matters most: what the killed writer left on disk is one of its two full
        // texts. It also has to come before the next line, which dereferences the optional.
        ASSERT_TRUE(IsCompleteText(bytes, initial));
        EXPECT_NE(*bytes, initial);
    }
}

}  // namespace
}  // namespace dw
