// What the system says about its drives, and the drive list's rows for the drives that are ready.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/driverows.h"

namespace dw {

// True when the drive's total size can be read. Critical-error boxes ("insert a disk") are
// suppressed during the query and the old error mode is put back afterwards.
bool IsDriveReady(char letter);

// The drive's volume label in upper case (user's locale rules); empty when it cannot be read.
std::string ReadVolumeLabel(char letter);

// Letters of the logical drive roots, in the system's order (all drive types).
std::string LogicalDriveLetters();

// The rows for the drives that are ready now, or nothing when the ready letters equal the rows'
// letters (the rows stay as they are then, and no label is read).
std::optional<std::vector<DriveRow>> RefreshDriveRows(const std::vector<DriveRow>& rows, const std::string& company);

}  // namespace dw
