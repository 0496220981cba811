// The update check's worker: TChecker runs CheckForUpdate once with the real system behind it.
#pragma once

#include <string>

#include "base/thread.h"
#include "online/updatecheck.h"

namespace dw {

// The check's thread. It frees itself when done; nothing keeps it or waits for it.
class TChecker : public Thread {
protected:
    // CheckFinished := false, then the check; CheckFinished is true when it returns.
    void Execute() override;
};

// Starts one TChecker. When no thread can be made the check is over at once (CheckFinished true,
// nothing sent), so that the main window still gets its hand-off.
void StartUpdateCheck();

// The check's environment on this system: identity strings, ServiceHost, the program's
// UpdateStore, the user's short date, GetLocaleCode, OSDescription, GetMachineGuid and PostForm.
CheckEnvironment RealCheckEnvironment();

// Today's local date in the user's short date format; throws Win32Error.
std::string TodayText();

}  // namespace dw
