/*
 * Picks a marketing name by testing major, then minor or build, and wraps it with the service
 * pack, raw numbers and bitness; both functions depend on their argument alone.
 */
#include "online/osname.h"

namespace dw {

std::string WindowsProductName(const OSVersionFacts& f) {
    const bool ws = f.workstation;
    // Several releases share 10.0, so only the build tells them apart. The server thresholds must
    // run from highest to lowest: build 20000 fails 26100 and 20348, then meets 17763 and gives
    // "Windows Server 2019".
    if (f.major == 10 && f.minor == 0) {
        if (ws) return f.build >= 22000 ? "Windows 11" : "Windows 10";
        if (f.build >= 26100) return "Windows Server 2025";
        if (f.build >= 20348) return "Windows Server 2022";
        if (f.build >= 17763) return "Windows Server 2019";
        return "Windows Server 2016";
    }
    if (f.major == 6) {
        switch (f.minor) {
        case 3: return ws ? "Windows 8.1" : "Windows Server 2012 R2";
        case 2: return ws ? "Windows 8" : "Windows Server 2012";
        case 1: return ws ? "Windows 7" : "Windows Server 2008 R2";
        case 0: return ws ? "Windows Vista" : "Windows Server 2008";
        }
    }
    if (f.major == 5) {
        switch (f.minor) {
        case 2: return ws ? "Windows XP" : "Windows Server 2003";  // 5.2 workstation: XP x64
        case 1: return "Windows XP";
        case 0: return "Windows 2000";
        }
    }
    // A known major with an unlisted minor, such as 6.4, leaves its switch and ends here too.
    return "Windows";
}

std::string FormatOSDescription(const OSVersionFacts& f) {
    std::string text = WindowsProductName(f);
    if (f.servicePack > 0) text += " Service Pack " + std::to_string(f.servicePack);
    text += " (Version " + std::to_string(f.major) + "." + std::to_string(f.minor) + ", Build " +
            std::to_string(f.build) + ", " + (f.is64Bit ? "64-bit Edition" : "32-bit Edition") + ")";
    return text;
}

}  // namespace dw
