// The update check's error record: one per process, written only by the check's worker while the
// check runs. Nothing shows it; the check consults only CheckFailed. Pure.
#pragma once

#include <string>
#include <string_view>

namespace dw {

// The messages recorded since the record was last emptied, separated by CR CR.
extern std::string& CheckErrors;
// True when at least one message was recorded since then.
extern bool CheckFailed;

// Records Message unless it is only spaces and control characters (it is stored untrimmed).
void AddCheckError(std::string_view message);
void ClearCheckErrors();

}  // namespace dw
