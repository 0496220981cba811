// The update check's error record: the messages of one check, kept by the check that records them.
// Nothing shows it; the check consults only CheckFailed. Pure.
#pragma once

#include <string>
#include <string_view>

namespace dw {

class CheckErrorRecord {
public:
    // Records `message` unless it is only spaces and control characters (it is stored untrimmed).
    void AddCheckError(std::string_view message);
    void ClearCheckErrors();

    // The messages recorded since the record was last emptied, separated by CR CR.
    const std::string& CheckErrors() const { return errors_; }
    // True when at least one message was recorded since then.
    bool CheckFailed() const { return failed_; }

private:
    std::string errors_;
    bool failed_ = false;
};

}  // namespace dw
