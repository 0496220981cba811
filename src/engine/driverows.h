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

// The drives the rows must be rebuilt for, or nothing when the rows stay as they are. `rowLetters`
// are the rows' letters and `readyLetters` the ready drives' letters, both in order. When they are
// equal exactly (order included) the answer is nothing and `readyDrives` is not called (no label
// is read). Otherwise `readyDrives` is asked once for the ready drives with their labels; the new
// rows are BuildRows of them, ticked where a row of the same letter is ticked when they are made.
std::optional<std::vector<ReadyDrive>> ChangedDrives(std::string_view rowLetters, std::string_view readyLetters,
                                                     const std::function<std::vector<ReadyDrive>()>& readyDrives);

}  // namespace dw
