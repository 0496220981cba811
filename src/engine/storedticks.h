// Putting the stored ticks and file locations back on the rows of the drive list.
#pragma once

#include <vector>

#include "settings/inifile.h"
#include "engine/driverows.h"

namespace dw {

// Ticks every row whose letter occurs in the key Drive of section Settings (matched exactly, so a
// lower-case letter ticks nothing) and never unticks a row. A row whose letter is a key of section
// FileLocations takes that key's value as its file location; like every key name of the store, the
// letter is found there without regard to case. The ticks to store are TickedLetters(rows).
void ApplyStoredTicks(std::vector<DriveRow>& rows, const IniStore& ini);

}  // namespace dw
