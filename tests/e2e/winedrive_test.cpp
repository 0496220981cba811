// The drive mapping the end-to-end tests stand on, checked without the program: when one of these
// fails, a failing drive-list test says nothing about the program.
#include <gtest/gtest.h>

#include <string>

#include "driver.h"

namespace dw::e2e {
namespace {

// Maps scratch letters through WineDrive and inspects them with plain Win32 calls, so the helper
// is judged by what the system reports. Being listed and being ready are checked apart: the first
// is the letter's bit in the GetLogicalDrives mask (Q is bit 16), the second a free-space query on
// the root that succeeds.
bool Listed(wchar_t letter) {
    return (GetLogicalDrives() >> (letter - L'A')) & 1;
}

bool Ready(const std::wstring& root) {
    ULARGE_INTEGER total{};
    return GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, nullptr) != 0;
}

std::wstring Label(const std::wstring& root) {
    wchar_t label[64] = L"";
    // The sentinel keeps a failed query apart from a volume whose label is empty.
    if (!GetVolumeInformationW(root.c_str(), label, 64, nullptr, nullptr, nullptr, nullptr, 0)) return L"<none>";
    return label;
}

TEST(WineDriveTest, MappedDriveIsReadyLabelledAndBackedByItsFolder) {
    WineDrive drive(L'Q', "backup");
    ASSERT_TRUE(Listed(L'Q'));
    EXPECT_TRUE(Ready(drive.Root()));
    EXPECT_EQ(Label(drive.Root()), L"backup");

    ASSERT_TRUE(WriteFileBytes(drive.Path(L"probe.txt"), "x\r\n"));
    // Written through the drive letter, read back through the backing folder: both must reach the
    // same file.
    EXPECT_EQ(ReadFileBytes(drive.Folder() + L"\\probe.txt"), std::optional<std::string>("x\r\n"));

    drive.SetReady(false);
    EXPECT_TRUE(Listed(L'Q'));
    EXPECT_FALSE(Ready(drive.Root()));
    drive.SetReady(true);
    EXPECT_TRUE(Ready(drive.Root()));
    EXPECT_EQ(drive.ReadFile(L"probe.txt"), std::optional<std::string>("x\r\n"));

    drive.Unmap();
    EXPECT_FALSE(Listed(L'Q'));
}

TEST(WineDriveTest, DanglingDriveIsListedButNotReady) {
    WineDrive drive(L'R', WineDrive::Dangling);
    EXPECT_TRUE(Listed(L'R'));
    EXPECT_FALSE(Ready(drive.Root()));
    drive.SetReady(true);
    EXPECT_TRUE(Ready(drive.Root()));
}

}  // namespace
}  // namespace dw::e2e
