// A worker thread that runs once and frees itself: created running, nothing keeps a reference to
// it and nothing waits for it. Whatever it touches must outlive it, also while the process ends
// (the process ends with ExitProcess, which stops it before anything is torn down). And the one
// value such a worker hands back to the thread that started it. Pure.
#pragma once

#include <atomic>
#include <memory>
#include <utility>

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

// One value handed from a worker to the thread that started it, once. The worker puts the value
// and then raises the flag (release); the other side polls the flag (acquire), a window with a
// timer, and then takes the value. Shared by the two, so it lives as long as either holds it.
template <typename T>
class HandOff {
public:
    bool Ready() const { return ready_.load(std::memory_order_acquire); }
    // The worker's last action.
    void Put(T value) {
        value_ = std::move(value);
        ready_.store(true, std::memory_order_release);
    }
    // Only once Ready(); the value is moved out.
    T Take() { return std::move(value_); }

private:
    T value_{};
    std::atomic<bool> ready_{false};
};

}  // namespace dw
