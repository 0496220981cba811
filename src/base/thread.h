// A worker thread that runs once and frees itself: created running, nothing keeps a reference to
// it and nothing waits for it. Whatever it touches must outlive it, also while the process ends
// (the process ends with ExitProcess, which stops it before anything is torn down). Pure.
#pragma once

#include <memory>

namespace dw {

class Thread {
public:
    virtual ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts Execute on a new thread and hands the object over to it; the object is deleted when
    // Execute returns. Nothing escapes Execute. Throws std::system_error when no thread can be made
    // (the object is deleted then too).
    static void Start(std::unique_ptr<Thread> thread);

protected:
    Thread() = default;
    virtual void Execute() = 0;
};

}  // namespace dw
