// Starting the program at logon: one string value under the current user's Run key,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run. The value alone is the state;
// no setting keeps it. Its name is the same for every copy of the program (an installed one, a
// portable one), so only one copy starts with Windows: the one whose command the value holds.
#pragma once

#include <windows.h>

#include <string>

#include "base/handle.h"

namespace dw {

class AutostartEntry {
public:
    // Opens ...\CurrentVersion for reading and writing and keeps it open for the rest of the run;
    // when it cannot be opened so, every access goes by the key's full path instead. `valueName`
    // names the value (AppFullName).
    void Open(const std::string& valueName);

    // True when the value starts `command`: its data (expanded, for a REG_EXPAND_SZ value) is
    // `command`, compared without regard to letter case as the file system compares names. Every
    // copy of the program has the same value name, so a value of another copy is not this one's.
    bool Starts(const std::string& command) const;

    // Writes `command` as the value's data (REG_SZ), over another copy's; throws Win32Error.
    void TurnOn(const std::string& command);

    // Deletes the value when it starts `command`; a value of another copy stays. A failure goes
    // unreported.
    void TurnOff(const std::string& command);

private:
    struct RunKey {
        HKEY parent;
        std::wstring subKey;
    };
    RunKey Location() const;

    UniqueKey currentVersionKey_;
    std::wstring valueName_;
};

}  // namespace dw
