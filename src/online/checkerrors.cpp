#include "online/checkerrors.h"

namespace dw {

// Allocated once and never freed: no destructor can run under a check that is still going while
// the process ends.
std::string& CheckErrors = *new std::string();
bool CheckFailed = false;

void AddCheckError(std::string_view message) {
    bool blank = true;
    for (char c : message)
        if (static_cast<unsigned char>(c) > ' ') blank = false;
    if (blank) return;
    CheckFailed = true;
    if (!CheckErrors.empty()) CheckErrors += "\r\r";
    CheckErrors += message;
}

void ClearCheckErrors() {
    CheckFailed = false;
    CheckErrors.clear();
}

}  // namespace dw
