// Waiting for a condition with a deadline, for the Windows and the end-to-end tests: tests wait
// for what they expect to see, never for a fixed time.
#pragma once

#include <windows.h>

namespace dw::winebed {

// Polls `condition` every `pollMs` until it holds or `timeoutMs` has passed; true when it held.
// The condition is asked once more at the deadline.
template <typename Condition>
bool WaitFor(Condition&& condition, DWORD timeoutMs = 2000, DWORD pollMs = 20) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(pollMs);
    }
}

}  // namespace dw::winebed
