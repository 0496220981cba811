#include "online/checkerrors.h"

namespace dw {

void CheckErrorRecord::AddCheckError(std::string_view message) {
    bool blank = true;
    for (char c : message)
        if (static_cast<unsigned char>(c) > ' ') blank = false;
    if (blank) return;
    failed_ = true;
    if (!errors_.empty()) errors_ += "\r\r";
    errors_ += message;
}

void CheckErrorRecord::ClearCheckErrors() {
    failed_ = false;
    errors_.clear();
}

}  // namespace dw
