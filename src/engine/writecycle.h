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
