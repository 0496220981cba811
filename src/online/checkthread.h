// The update check's worker: TChecker runs CheckForUpdate once with the real system behind it and
// hands the result to the window that started it.
#pragma once

#include <memory>
#include <string>

#include "base/thread.h"
#include "online/updatecheck.h"

namespace dw {

// What the check hands to the window that started it; its Ready() is the design's CheckFinished.
using CheckHandOff = HandOff<CheckResult>;

// The check's thread. It owns its environment and frees itself when done; nothing keeps it or
// waits for it.
class TChecker : public Thread {
public:
    TChecker(CheckEnvironment env, std::shared_ptr<CheckHandOff> handOff);

protected:
    // The check, then its result to the hand-off.
    void Execute() override;

private:
    CheckEnvironment env_;
    std::shared_ptr<CheckHandOff> handOff_;
};

// Starts one TChecker over `env` and gives the hand-off it reports to. When no thread can be made
// the check is over at once (ready with the result's defaults, nothing sent), so that the main
// window still gets its hand-off.
std::shared_ptr<CheckHandOff> StartUpdateCheck(CheckEnvironment env);

// The check's environment on this system: identity strings, ServiceHost and the program's
// UpdateStore as they are now, and the user's short date, GetLocaleCode, OSDescription,
// GetMachineGuid and PostForm. Built on the thread that starts the check.
CheckEnvironment RealCheckEnvironment();

// Today's local date in the user's short date format; throws Win32Error.
std::string TodayText();

}  // namespace dw
