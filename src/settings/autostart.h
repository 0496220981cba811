// Starting the program at logon: one string value under the current user's Run key,
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run. The value alone is the state;
// no setting keeps it.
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

    // True when the value exists and is not empty.
    bool IsOn() const;

    // Writes `command` as the value's data (REG_SZ); throws Win32Error.
    void TurnOn(const std::string& command);

    // Deletes the value; a failure goes unreported.
    void TurnOff();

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
