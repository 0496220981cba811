// What the system says about its drives, and the drive list's rows for the drives that are ready.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/driverows.h"
#include "engine/driveworker.h"

namespace dw {

// True when the drive's total size can be read. Critical-error boxes ("insert a disk") are
// suppressed during the query (the calling thread's error mode) and the old mode is put back
// afterwards.
bool IsDriveReady(char letter);

// The drive's volume label in upper case (user's locale rules); empty when it cannot be read.
std::string ReadVolumeLabel(char letter);

// Letters of the logical drive roots, in the system's order (all drive types).
std::string LogicalDriveLetters();

// The drive list's look at the system, for the drive worker: which drives are ready now, and with
// their labels the drives the rows must be rebuilt for (ChangedDrives; each ready drive is asked
// again then).
struct DriveScan : DriveJob {
    std::string rowLetters;  // given: the rows' letters when the scan starts
    std::optional<std::vector<ReadyDrive>> changed;  // found: nothing when the rows stay as they are

    void Run() override;
};

}  // namespace dw
