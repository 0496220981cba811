/*
 * Overlays the stored settings on rows that are already built; what the store does not mention
 * stays as it was.
 */
#include "engine/storedticks.h"

#include <string>

#include "settings/settingsrules.h"

namespace dw {

void ApplyStoredTicks(std::vector<DriveRow>& rows, const IniStore& ini) {
    const std::string stored = ini.ReadString(kSectionSettings, kKeyDrive, "");
    for (DriveRow& row : rows) {
        // A row without a caption has no letter to look up.
        if (row.caption.empty()) continue;
        const std::string letter(1, row.Letter());
        if (stored.find(letter) != std::string::npos) row.ticked = true;
        if (ini.ValueExists(kSectionFileLocations, letter))
            row.path = ini.ReadString(kSectionFileLocations, letter, row.path);
    }
}

}  // namespace dw
