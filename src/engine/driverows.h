// Rows of the drive list and the rules that keep them in line with the system's drives.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dw {

// One row of the drive list: caption "D: [LABEL]", the tick, and the keep-awake file's path.
// The row's drive is always the first character of its caption.
struct DriveRow {
    std::string caption;
    std::string path;
    bool ticked = false;

    char Letter() const { return caption.empty() ? '\0' : caption[0]; }
};

// A drive that answered the readiness query, with its (already upper-cased) volume label.
struct ReadyDrive {
    char letter = '\0';
    std::string label;
};

// "D: [BACKUP]"; a drive without label gives "D: []".
std::string DriveCaption(char letter, const std::string& label);

// "D:\QUARVEL\Drivewake.txt" for company "QUARVEL".
std::string DefaultFileLocation(char letter, const std::string& company);

// Letters of all rows, and of the ticked rows, in row order ("CDE").
std::string RowLetters(const std::vector<DriveRow>& rows);
std::string TickedLetters(const std::vector<DriveRow>& rows);

// Fresh rows for the ready drives, each with its default file location, ticked when its letter
// occurs in `tickedBefore`.
std::vector<DriveRow> BuildRows(const std::vector<ReadyDrive>& drives, const std::string& tickedBefore,
                                const std::string& company);

// Brings the rows in line with the drives that are ready now. `readyLetters` are the ready drives'
// letters in the system's order. When they equal the rows' letters exactly (order included), the
// rows stay as they are: nullopt, and `readyDrives` is not called (no label is read). Otherwise
// `readyDrives` is asked once for the ready drives with their labels, and the result is
// BuildRows of them, ticked where a row of the same letter was ticked.
std::optional<std::vector<DriveRow>> ReconcileRows(const std::vector<DriveRow>& rows, std::string_view readyLetters,
                                                   const std::function<std::vector<ReadyDrive>()>& readyDrives,
                                                   const std::string& company);

}  // namespace dw
