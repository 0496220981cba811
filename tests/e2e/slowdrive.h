// A slow, hung or failing drive for a test: the FUSE file system of CTest's fixture dw_slowfs
// (tests/e2e/fixtures/slowfs.c, mounted by fixtures/slowfs.sh) mapped to a free drive letter, and
// its control files. Only writes and the program's own readiness query (statfs) are slowed down:
// under Wine the wineserver opens, closes and statfs's files for every process, and a wait there
// would stall the whole session.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>

#include "driver.h"
#include "support.h"

namespace dw::e2e {

class SlowDrive {
public:
    // Why no slow drive can be had here (no FUSE, the fixture not run), or nothing when it can.
    static std::optional<std::string> Unavailable() {
        if (std::optional<std::string> reason = ReadFileBytes(StatePath("unavailable")))
            return "no slow drive on this machine: " + *reason;
        if (FileAttributes(StatePath("mnt/.mounted")) == INVALID_FILE_ATTRIBUTES)
            return "the slow file system is not mounted (CTest's fixture dw_slowfs mounts it)";
        return std::nullopt;
    }

    // Maps the first free letter from `from` on; every control is back at its default (no
    // delay, no hang, no failure) and the write counts start anew. Throws when it cannot.
    explicit SlowDrive(wchar_t from = L'S') {
        Reset();
        letter_ = winebed::FreeDriveLetter(from);
        if (!letter_) throw std::runtime_error("no free drive letter for the slow drive");
        if (DWORD error = winebed::DefineUnixDrive(letter_, std::string(DW_TEST_SLOWFS_DIR) + "/mnt"))
            throw std::runtime_error("mount manager: map the slow drive (error " + std::to_string(error) + ")");
        if (!WaitFor([&] { return winebed::DriveListed(letter_); })) throw std::runtime_error("slow drive not listed");
    }
    // Lets a hanging write go (the program that made it cannot end before), then unmaps.
    ~SlowDrive() {
        Reset();
        winebed::DefineUnixDrive(letter_, {});
    }
    SlowDrive(const SlowDrive&) = delete;
    SlowDrive& operator=(const SlowDrive&) = delete;

    wchar_t Letter() const { return letter_; }
    char LetterA() const { return static_cast<char>(letter_); }

    // Every write waits this long first.
    void SetWriteDelay(int ms) { Control("delay", std::to_string(ms)); }
    // While on, every write waits until it is turned off (for at most a minute: a test that dies
    // meanwhile does not leave the session stuck).
    void SetHang(bool on) {
        if (on)
            Control("hang", "60000");
        else
            Switch("hang", false);
    }
    // While on, every write fails (after its waits).
    void SetFail(bool on) { Switch("fail", on); }
    // The readiness query (statfs) of the program under test waits this long.
    void SetReadyDelay(int ms) { Control("statfs-delay", std::to_string(ms) + " dvwake.exe"); }

    struct Writes {
        long inflight = 0;  // under way now
        long most = 0;      // the most under way at once since the counts started
        long total = 0;     // begun since the counts started
    };
    Writes WriteCounts() const {
        Writes w;
        if (std::optional<std::string> text = ReadFileBytes(StatePath("writes")))
            std::sscanf(text->c_str(), "%ld %ld %ld", &w.inflight, &w.most, &w.total);
        return w;
    }

    // A file of the drive as the folder behind the mount holds it: read there, the slow drive
    // is not involved.
    std::wstring StoredPath(const std::wstring& relative) const {
        return winebed::DosPathOf(std::string(DW_TEST_SLOWFS_DIR) + "/back") + L"\\" + relative;
    }

private:
    static std::wstring StatePath(const std::string& name) {
        return winebed::DosPathOf(std::string(DW_TEST_SLOWFS_DIR) + "/" + name);
    }
    static void Control(const std::string& name, const std::string& value) {
        if (!WriteFileBytes(StatePath(name), value)) throw std::runtime_error("cannot write the slow drive's " + name);
    }
    static void Switch(const std::string& name, bool on) {
        if (on)
            Control(name, "1");
        else
            DeleteFileW(StatePath(name).c_str());
    }
    static void Reset() {
        for (const char* name : {"hang", "fail", "statfs-delay", "writes"}) DeleteFileW(StatePath(name).c_str());
        Control("delay", "0");
    }

    wchar_t letter_ = 0;
};

// Skips the test where no slow drive can be had.
#define DW_SKIP_WITHOUT_SLOW_DRIVE()                                                   \
    do {                                                                               \
        if (std::optional<std::string> reason = SlowDrive::Unavailable()) GTEST_SKIP() << *reason; \
    } while (false)

}  // namespace dw::e2e
