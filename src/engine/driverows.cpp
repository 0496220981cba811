/*
 * Builds the drive list's rows from plain data and decides whether they need rebuilding, with no
 * system call of its own. A row's letter is read back from its caption, so DriveCaption must keep
 * the letter first for RowLetters and TickedLetters to work.
 */
#include "engine/driverows.h"

namespace dw {

std::string DriveCaption(char letter, const std::string& label) {
    return std::string(1, letter) + ": [" + label + "]";
}

std::string DefaultFileLocation(char letter, const std::string& company) {
    return std::string(1, letter) + ":\\" + company + "\\Drivewake.txt";
}

std::string RowLetters(const std::vector<DriveRow>& rows) {
    std::string letters;
    for (const auto& row : rows) letters += row.Letter();
    return letters;
}

std::string TickedLetters(const std::vector<DriveRow>& rows) {
    std::string letters;
    for (const auto& row : rows)
        if (row.ticked) letters += row.Letter();
    return letters;
}

std::vector<DriveRow> BuildRows(const std::vector<ReadyDrive>& drives, const std::string& tickedBefore,
                                const std::string& company) {
    std::vector<DriveRow> rows;
    rows.reserve(drives.size());
    for (const auto& drive : drives) {
        DriveRow row;
        row.caption = DriveCaption(drive.letter, drive.label);
        row.path = DefaultFileLocation(drive.letter, company);
        // The match is case-sensitive: "CE" ticks C and E, but not a drive given as 'c'.
        row.ticked = tickedBefore.find(drive.letter) != std::string::npos;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<std::vector<ReadyDrive>> ChangedDrives(std::string_view rowLetters, std::string_view readyLetters,
                                                     const std::function<std::vector<ReadyDrive>()>& readyDrives) {
    // Labels take no part in the comparison, so a renamed volume alone does not rebuild the rows.
    if (rowLetters == readyLetters) return std::nullopt;
    return readyDrives();
}

}  // namespace dw
