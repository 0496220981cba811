// Decisions of the keep-awake write cycle, apart from the file system.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dw {

// The line written to every drive: date, a blank and time, or the date alone at exactly midnight.
std::string StampText(const std::string& date, const std::string& time, bool midnight);

// Everything before the path's last separator.
std::string FolderPart(const std::string& path);

// True when the path's folder is the drive's default folder (X:\<company>), the only folder the
// cycle creates.
bool IsDefaultFolder(const std::string& path, const std::string& company);

// What the write step knows of the keep-awake file's place, to tell the file the user chose from a
// link that someone else put in its way. On a volume that others can write (a shared data disk, a
// USB stick handed over), a symbolic link at the file or a junction at the drive's default folder
// would make every cycle truncate, and hide, a file the user never chose. A folder link the user
// chose for the file location is theirs: only the last component and the default folder count.
struct FilePlace {
    std::string path;            // the file location, as the row gives it
    bool defaultFolder = false;  // the path's folder is the drive's default folder (X:\<company>)
    bool folderIsLink = false;   // that default folder is a reparse point (a junction, a link)
    bool fileIsLink = false;     // the file itself is a reparse point (seen by path or by the opened handle)
    // Final paths as the system gives them for an opened file and folder (links resolved, e.g.
    // \\?\C:\QUARVEL\Drivewake.txt). Nothing while they are not known, or when the file system
    // cannot tell.
    std::optional<std::string> fileFinal;    // the opened file
    std::optional<std::string> folderFinal;  // the path's folder, its links followed
};

enum class PlaceVerdict {
    Write,      // the file is the one meant
    Refuse,     // a link is in the file's way
    AskFolder,  // the file's final path is not the path itself: the folder's final path decides
};

// The file may be written when there is no link at it or at the default folder, and the opened file
// is the path itself, or else the file of that name in the folder meant, wherever the user's own
// links take that folder. `sameName` compares two paths as the file system does (without regard to
// case).
PlaceVerdict JudgePlace(const FilePlace& place, const std::function<bool(std::string_view, std::string_view)>& sameName);

// What happens to the file after a successful write.
enum class AfterWrite { Delete, HideSystem, Normal };
AfterWrite AfterWriteAction(bool autoDelete, bool autoHide);

// Whether a cycle writes nothing: with Pause on Battery Power on and the computer on battery
// power. `acLineStatus` is the system's answer (0 battery, 1 mains, 255 unknown); anything but 0
// counts as mains, so that a system that cannot tell never pauses.
bool CyclePaused(bool pauseOnBattery, unsigned char acLineStatus);

// The cycle's error messages (line breaks are single CR characters).
enum class CycleFailure { FileMissing, WriteFailed };

// What one drive's step of the cycle came to.
enum class StepOutcome {
    Written,  // the file was written and is there afterwards
    Missing,  // the write raised no error, but the file is not there afterwards
    Failed,   // the write (or its flush) raised an error
};

// The message an outcome is reported with when Show Errors is on; nothing for a written file.
std::optional<CycleFailure> StepFailure(StepOutcome outcome);
std::string CycleMessage(CycleFailure failure, const std::string& path, bool adminRights,
                         const std::function<std::string(std::string_view)>& translate);

}  // namespace dw
