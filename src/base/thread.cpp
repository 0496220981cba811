#include "base/thread.h"

#include <thread>

namespace dw {

void Thread::Start(std::unique_ptr<Thread> thread) {
    std::thread worker([owned = std::move(thread)] {
        try {
            owned->Execute();
        } catch (...) {
            // A thread entry lets nothing escape: that would end the process.
        }
    });
    worker.detach();
}

}  // namespace dw
