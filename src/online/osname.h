// The one-line description of the running Windows that the update check sends: its marketing name
// from the true version numbers, and the description's two forms. Pure.
#pragma once

#include <string>

namespace dw {

struct OSVersionFacts {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    unsigned servicePack = 0;  // 0 when none is installed
    bool workstation = true;   // false on a server edition
    bool is64Bit = false;      // the operating system's own bitness, not the program's
};

// "Windows 11", "Windows 10", "Windows Server 2019", ... back to "Windows 2000"; "Windows" for
// numbers this table does not know.
std::string WindowsProductName(const OSVersionFacts& facts);

// "<name> (Version 10.0, Build 22631, 64-bit Edition)", or with a service pack
// "<name> Service Pack 1 (Version 6.1, Build 7601, 64-bit Edition)".
std::string FormatOSDescription(const OSVersionFacts& facts);

}  // namespace dw
