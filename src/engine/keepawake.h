// The keep-awake write on the file system: one drive's step of the write cycle, and the file
// operations it is made of.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/driveworker.h"
#include "engine/writecycle.h"

namespace dw {

// One drive's step of the write cycle, for the drive worker, with what the window read when the
// step started: only the drive's default folder X:\<company> is created, the file's attributes
// are reset, the content replaces the file's (write-through, flushed), and then the file is
// deleted, hidden or left as the options say. A failure stays with the step: no error of the
// folder, the attributes or the delete counts, only the write's and the file not being there.
struct WriteStep : DriveJob {
    // Given.
    char letter = '\0';   // the row's drive, for the window
    std::string path;     // the row's file location
    std::string company;  // the name of the default folder
    std::string content;  // the bytes to write: the cycle's stamp and CR LF, in the ANSI code page
    bool autoDelete = false;
    bool autoHide = false;
    // Found.
    StepOutcome outcome = StepOutcome::Failed;
    // How long the write took (create or open, write, flush, close), in microseconds of the
    // monotonic high-resolution clock; nothing when it failed.
    std::optional<long long> micros;

    void Run() override;
};

// The current local date and time as the user's locale writes it (short date, long time; the
// date alone at exactly midnight).
std::string LocalStamp();

// Creates or empties the file with exclusive access and writes `bytes` through to the device
// (write-through, flushed before closing). A link at the file, or at the drive's default folder
// X:\<company>, is refused (ERROR_ACCESS_DENIED): the write never goes to a file that a link in
// the file's place leads to. Throws Win32Error.
void WriteKeepAwakeFile(const std::string& path, std::string_view bytes, const std::string& company = {});

// Attribute changes; failures are ignored.
void SetFileNormal(const std::string& path);
void SetFileHiddenSystem(const std::string& path);

// True when the process can open the service control manager with full access.
bool HasAdminRights();

}  // namespace dw
