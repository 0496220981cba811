// What the system says about its drives.
#pragma once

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

}  // namespace dw
