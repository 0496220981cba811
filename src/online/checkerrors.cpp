/*
 * Gathers one check's error messages into a single text, with a separate flag that at least one
 * was recorded.
 */
#include "online/checkerrors.h"

#include "base/text.h"

namespace dw {

void CheckErrorRecord::AddCheckError(std::string_view message) {
    if (TrimSpacesAndControls(message).empty()) return;
    failed_ = true;
    if (!errors_.empty()) errors_ += "\r\r";
    errors_ += message;
}

void CheckErrorRecord::ClearCheckErrors() {
    failed_ = false;
    errors_.clear();
}

}  // namespace dw
