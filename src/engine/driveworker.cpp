#include "engine/driveworker.h"

#include <deque>
#include <utility>

#include "base/thread.h"

namespace dw {
namespace {

struct Posting {
    HWND window = nullptr;
    UINT message = 0;
    std::unique_ptr<DriveJob> job;
};

void RunAndPost(Posting posting) {
    try {
        posting.job->Run();
    } catch (...) {
        // The job goes back as it is: its defaults say that nothing was done.
    }
    if (PostMessageW(posting.window, posting.message, 0, reinterpret_cast<LPARAM>(posting.job.get())))
        posting.job.release();  // the window's now
}

class Alone : public Thread {
public:
    explicit Alone(Posting posting) : posting_(std::move(posting)) {}

protected:
    void Execute() override { RunAndPost(std::move(posting_)); }

private:
    Posting posting_;
};

}  // namespace

// The queue, shared by the worker object and its thread. The lock and the condition variable are
// the system's slim ones: handing a job over and waiting for one make no kernel object.
struct DriveWorker::Shared {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
    std::deque<Posting> queue;
    bool quit = false;
};

class DriveWorker::Loop : public Thread {
public:
    explicit Loop(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

protected:
    void Execute() override {
        Shared& s = *shared_;
        for (;;) {
            AcquireSRWLockExclusive(&s.lock);
            while (s.queue.empty() && !s.quit) SleepConditionVariableSRW(&s.wake, &s.lock, INFINITE, 0);
            if (s.quit) {
                ReleaseSRWLockExclusive(&s.lock);
                return;  // the jobs still queued go with the queue
            }
            Posting next = std::move(s.queue.front());
            s.queue.pop_front();
            ReleaseSRWLockExclusive(&s.lock);
            RunAndPost(std::move(next));
        }
    }

private:
    std::shared_ptr<Shared> shared_;
};

DriveWorker::DriveWorker() : shared_(std::make_shared<Shared>()) {}

DriveWorker::~DriveWorker() {
    AcquireSRWLockExclusive(&shared_->lock);
    shared_->quit = true;
    ReleaseSRWLockExclusive(&shared_->lock);
    WakeAllConditionVariable(&shared_->wake);
}

void DriveWorker::Start() {
    if (started_) return;
    Thread::Start(std::make_unique<Loop>(shared_));
    started_ = true;
}

void DriveWorker::Post(HWND window, UINT message, std::unique_ptr<DriveJob> job) {
    AcquireSRWLockExclusive(&shared_->lock);
    shared_->queue.push_back(Posting{window, message, std::move(job)});
    ReleaseSRWLockExclusive(&shared_->lock);
    WakeConditionVariable(&shared_->wake);
}

void DriveWorker::RunAlone(HWND window, UINT message, std::unique_ptr<DriveJob> job) {
    Thread::Start(std::make_unique<Alone>(Posting{window, message, std::move(job)}));
}

}  // namespace dw
