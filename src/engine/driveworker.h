// The drive worker: a thread that makes the drive calls the window must never wait for (a drive
// that spins up, a share that takes a minute to fail, a bridge that never answers), one job after
// another, and hands each finished job back to the window that gave it.
#pragma once

#include <windows.h>

#include <memory>

namespace dw {

// Work for a drive worker: made on the window's thread with everything it needs copied in, run on
// the worker, and handed back to the window with what it found. It touches nothing but itself and
// the system while it runs.
class DriveJob {
public:
    DriveJob() = default;
    virtual ~DriveJob() = default;
    DriveJob(const DriveJob&) = delete;
    DriveJob& operator=(const DriveJob&) = delete;

    // Runs on the worker thread. Whatever escapes it is dropped, and the job goes back as it is.
    virtual void Run() = 0;
};

// One thread that runs the jobs it is given one at a time, in order. Each job, once run, is posted
// to the window it came with as that window's message: LPARAM is the job, which the window takes
// over (Taken). A job that cannot be posted (the window is gone) is deleted.
//
// The thread shares its queue with this object and holds it as long as it runs, and nothing waits
// for it: when this object goes, the thread ends once it is idle, and a thread caught in a drive
// call that never returns keeps what it uses until the process ends (ExitProcess ends it there).
class DriveWorker {
public:
    DriveWorker();
    ~DriveWorker();
    DriveWorker(const DriveWorker&) = delete;
    DriveWorker& operator=(const DriveWorker&) = delete;

    // Starts the thread, once; throws std::system_error when none can be made. Jobs given before
    // run once it has started.
    void Start();
    // Hands a job over; it runs after the ones given before it.
    void Post(HWND window, UINT message, std::unique_ptr<DriveJob> job);

    // Runs one job on a thread of its own and posts it the same way: for work on one drive that
    // may hang without holding up anything else. Throws std::system_error when no thread can be
    // made (the job is deleted then).
    static void RunAlone(HWND window, UINT message, std::unique_ptr<DriveJob> job);

    // The job a posted message carries, for the window that takes it over; `Job` is the type the
    // window posted with that message.
    template <typename Job>
    static std::unique_ptr<Job> Taken(LPARAM lp) {
        return std::unique_ptr<Job>(static_cast<Job*>(reinterpret_cast<DriveJob*>(lp)));
    }

private:
    struct Shared;
    class Loop;
    std::shared_ptr<Shared> shared_;
    bool started_ = false;
};

}  // namespace dw
