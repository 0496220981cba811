// Version-block reader against real executables: the program itself, a fixture with two
// translations, a program without a block, and blocks written into a copy of that program.
#include "about/versioninfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/winerror.h"
#include "base/winstr.h"
#include "dwversion.h"

namespace {

using dw::TEXEVersionData;

struct FieldInfo {
    const char* name;
    std::wstring TEXEVersionData::*field;
};

const FieldInfo kFields[] = {
    {"CompanyName", &TEXEVersionData::CompanyName},
    {"FileDescription", &TEXEVersionData::FileDescription},
    {"FileVersion", &TEXEVersionData::FileVersion},
    {"InternalName", &TEXEVersionData::InternalName},
    {"LegalCopyright", &TEXEVersionData::LegalCopyright},
    {"LegalTrademarks", &TEXEVersionData::LegalTrademarks},
    {"OriginalFileName", &TEXEVersionData::OriginalFileName},
    {"ProductName", &TEXEVersionData::ProductName},
    {"ProductVersion", &TEXEVersionData::ProductVersion},
    {"Comments", &TEXEVersionData::Comments},
    {"PrivateBuild", &TEXEVersionData::PrivateBuild},
    {"SpecialBuild", &TEXEVersionData::SpecialBuild},
};

// A record whose every field holds its own recognisable value, as a caller may pass it.
TEXEVersionData PresetRecord() {
    TEXEVersionData data;
    for (const FieldInfo& f : kFields) data.*f.field = L"preset " + dw::Widen(f.name);
    return data;
}

void ExpectRecord(const TEXEVersionData& actual, const TEXEVersionData& expected) {
    for (const FieldInfo& f : kFields) {
        EXPECT_EQ(dw::Narrow(actual.*f.field), dw::Narrow(expected.*f.field)) << f.name;
    }
}

// The build folder holding dvwake.exe. A cross build passes a Unix path; under Wine the Unix
// root is drive Z:.
std::wstring BuildDir() {
    std::wstring dir = dw::Widen(DW_TEST_EXE_DIR);
    for (wchar_t& c : dir)
        if (c == L'/') c = L'\\';
    if (dir.size() > 1 && dir[0] == L'\\' && dir[1] != L'\\') dir.insert(0, L"Z:");
    return dir;
}

// Fixtures are built next to this test program.
std::wstring FixtureDir() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, n);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

std::wstring ProgramExe() { return BuildDir() + L"\\dvwake.exe"; }
std::wstring FixtureExe(const wchar_t* name) { return FixtureDir() + L"\\" + name; }

// ---- version blocks built in memory ----
// Each node: length, value length, type, zero-terminated key, then the value and the children,
// each starting on a 32-bit boundary.
using Bytes = std::vector<BYTE>;

void Align4(Bytes& b) { b.resize((b.size() + 3) & ~size_t{3}, 0); }

Bytes Node(std::wstring_view key, const void* value, size_t valueBytes, WORD valueLength, WORD type,
           const std::vector<Bytes>& children = {}) {
    Bytes b(6, 0);
    const auto* k = reinterpret_cast<const BYTE*>(key.data());
    b.insert(b.end(), k, k + key.size() * sizeof(wchar_t));
    b.insert(b.end(), sizeof(wchar_t), 0);
    Align4(b);
    const auto* v = static_cast<const BYTE*>(value);
    b.insert(b.end(), v, v + valueBytes);
    for (const Bytes& child : children) {
        Align4(b);
        b.insert(b.end(), child.begin(), child.end());
    }
    const WORD header[3] = {static_cast<WORD>(b.size()), valueLength, type};
    std::memcpy(b.data(), header, sizeof header);
    return b;
}

Bytes Text(std::wstring_view key, std::wstring_view text) {
    std::wstring value(text);  // with its terminator
    return Node(key, value.c_str(), (value.size() + 1) * sizeof(wchar_t), static_cast<WORD>(value.size() + 1), 1);
}

Bytes Block(std::wstring_view key, const std::vector<Bytes>& children) { return Node(key, nullptr, 0, 0, 1, children); }

Bytes Translation(const std::vector<WORD>& words) {
    const size_t bytes = words.size() * sizeof(WORD);
    return Node(L"Translation", words.data(), bytes, static_cast<WORD>(bytes), 0);
}

Bytes Root(DWORD fileVersionMs, const std::vector<Bytes>& children) {
    VS_FIXEDFILEINFO fixed{};
    fixed.dwSignature = VS_FFI_SIGNATURE;
    fixed.dwStrucVersion = VS_FFI_STRUCVERSION;
    fixed.dwFileVersionMS = fileVersionMs;
    fixed.dwProductVersionMS = fileVersionMs;
    fixed.dwFileOS = VOS_NT_WINDOWS32;
    fixed.dwFileType = VFT_APP;
    return Node(L"VS_VERSION_INFO", &fixed, sizeof fixed, sizeof fixed, 0, children);
}

// A copy of the program without a version block, given `block` as its version resource.
// The file is removed when the object goes.
class PatchedExe {
public:
    PatchedExe(const wchar_t* name, const Bytes& block) {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        path_ = std::wstring(temp) + L"dw_ver_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name + L".exe";
        if (!CopyFileW(FixtureExe(L"novblock.exe").c_str(), path_.c_str(), FALSE)) dw::ThrowLastError("copy novblock.exe");
        HANDLE update = BeginUpdateResourceW(path_.c_str(), FALSE);
        if (!update) dw::ThrowLastError("BeginUpdateResourceW");
        if (!UpdateResourceW(update, RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                             const_cast<BYTE*>(block.data()), static_cast<DWORD>(block.size()))) {
            EndUpdateResourceW(update, TRUE);
            dw::ThrowLastError("UpdateResourceW");
        }
        if (!EndUpdateResourceW(update, FALSE)) dw::ThrowLastError("EndUpdateResourceW");
    }
    ~PatchedExe() { DeleteFileW(path_.c_str()); }
    PatchedExe(const PatchedExe&) = delete;
    PatchedExe& operator=(const PatchedExe&) = delete;
    const std::wstring& Path() const { return path_; }

private:
    std::wstring path_;
};

const Bytes kEnglishTable = Block(L"StringFileInfo", {Block(L"040904E4", {Text(L"CompanyName", L"Patched Co"),
                                                                           Text(L"ProductName", L"Patched")})});

// ---- tests ----

TEST(VersionInfo, ReadsTheProgramsOwnBlock) {
    TEXEVersionData data;
    ASSERT_NO_THROW(dw::ReadVersionData(ProgramExe(), data)) << dw::Narrow(ProgramExe());

    TEXEVersionData expected;
    expected.CompanyName = L"QUARVEL";
    expected.FileDescription = L"Drivewake";
    expected.FileVersion = dw::Widen(DW_VERSION_TEXT);
    expected.InternalName = L"Drivewake";
    expected.LegalCopyright = L"Copyright (C) QUARVEL";
    // The block spells the key "OriginalFilename"; the version API matches keys without regard to
    // case (Windows does, and so does Wine), so the query for "OriginalFileName" finds it.
    expected.OriginalFileName = L"dvwake.exe";
    expected.ProductName = L"Drivewake";
    expected.ProductVersion = dw::Widen(DW_VERSION_TEXT);
    ExpectRecord(data, expected);  // LegalTrademarks, Comments, PrivateBuild, SpecialBuild: not in the block

    EXPECT_EQ(dw::ReadFixedVersion(ProgramExe()), uint32_t{DW_VERSION_MAJOR} << 16 | uint32_t{DW_VERSION_MINOR});
}

TEST(VersionInfo, ReadsOnlyTheFirstTranslationsTable) {
    // verfixture.exe lists 0407/1252 first and 0409/1252 second; only the first table counts,
    // although the second one holds more strings.
    TEXEVersionData data = PresetRecord();
    ASSERT_NO_THROW(dw::ReadVersionData(FixtureExe(L"verfixture.exe"), data));

    TEXEVersionData expected = PresetRecord();  // Comments, PrivateBuild, SpecialBuild keep the caller's values
    expected.CompanyName = L"Fixture GmbH";
    expected.FileDescription = L"Versionsprobe";
    expected.FileVersion = L"10.0.3.7";
    expected.InternalName = L"verfixture-de";
    expected.LegalCopyright = L"(C) Fixture GmbH";
    expected.LegalTrademarks = L"Probe(TM)";
    // Spelled "OriginalFilename" in the fixture: found because the platform's key lookup is
    // case-insensitive (seen under Wine as on Windows).
    expected.OriginalFileName = L"verfixture.exe";
    expected.ProductName = L"Probe";
    expected.ProductVersion = L"10.0";
    ExpectRecord(data, expected);

    TEXEVersionData fresh;
    ASSERT_NO_THROW(dw::ReadVersionData(FixtureExe(L"verfixture.exe"), fresh));
    EXPECT_EQ(dw::Narrow(fresh.Comments), "");
    EXPECT_EQ(dw::Narrow(fresh.CompanyName), "Fixture GmbH");

    EXPECT_EQ(dw::ReadFixedVersion(FixtureExe(L"verfixture.exe")), 0x000A0000u);  // 10.0.3.7
}

TEST(VersionInfo, FirstTranslationWithoutTableLeavesEveryField) {
    // The first pair names a table the block does not have; the table of the second pair must
    // not be used instead, and this is no error.
    PatchedExe exe(L"notable", Root(0x00030004, {kEnglishTable, Block(L"VarFileInfo", {Translation({0x0407, 1252, 0x0409, 1252})})}));
    TEXEVersionData data = PresetRecord();
    ASSERT_NO_THROW(dw::ReadVersionData(exe.Path(), data));
    ExpectRecord(data, PresetRecord());
    EXPECT_EQ(dw::ReadFixedVersion(exe.Path()), 0x00030004u);
}

TEST(VersionInfo, UnreadableBlockRaisesAndLeavesTheRecord) {
    const PatchedExe noTranslation(L"novarinfo", Root(0x00020003, {kEnglishTable}));
    const PatchedExe emptyTranslation(
        L"emptytrans", Root(0x00020003, {kEnglishTable, Block(L"VarFileInfo", {Translation({})})}));
    const std::wstring missing = FixtureDir() + L"\\no_such_file.exe";

    struct Case {
        const char* what;
        std::wstring file;
        uint32_t fixed;
    };
    const Case cases[] = {
        {"no version block", FixtureExe(L"novblock.exe"), 0xFFFFFFFFu},
        {"no such file", missing, 0xFFFFFFFFu},
        {"no translation table", noTranslation.Path(), 0x00020003u},
        {"empty translation table", emptyTranslation.Path(), 0x00020003u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEXEVersionData data = PresetRecord();
        try {
            dw::ReadVersionData(c.file, data);
            ADD_FAILURE() << "no exception";
        } catch (const dw::Win32Error& e) {
            EXPECT_NE(e.Code(), DWORD{ERROR_SUCCESS});
            EXPECT_STRNE(e.what(), "");
        }
        ExpectRecord(data, PresetRecord());
        EXPECT_EQ(dw::ReadFixedVersion(c.file), c.fixed);
    }
}

TEST(VersionInfo, MissingFileReportsFileNotFound) {
    TEXEVersionData data;
    try {
        dw::ReadVersionData(FixtureDir() + L"\\no_such_file.exe", data);
        ADD_FAILURE() << "no exception";
    } catch (const dw::Win32Error& e) {
        EXPECT_EQ(e.Code(), DWORD{ERROR_FILE_NOT_FOUND}) << e.what();
    }
}

}  // namespace
