// The drive worker: jobs run one at a time and in order on a thread of the worker's own and come
// back to the window as its messages; a job that never ends holds up neither the window, nor a job
// run alone, nor the worker's going away.
#include "engine/driveworker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <vector>

#include "testfs.h"

namespace dw {
namespace {

constexpr UINT kDone = WM_APP + 7;

// Says where it ran; waits for its gate (an event) first when it has one; throws when asked to.
struct Probe : DriveJob {
    Probe(int number, HANDLE gate = nullptr, bool throws = false, std::atomic<bool>* gone = nullptr)
        : number(number), gate(gate), throws(throws), gone(gone) {}
    ~Probe() override {
        if (gone) *gone = true;
    }
    void Run() override {
        ranOn = GetCurrentThreadId();
        if (gate) WaitForSingleObject(gate, INFINITE);
        if (throws) throw std::runtime_error("a drive call failed");
        ran = true;
    }

    int number;
    HANDLE gate;
    bool throws;
    std::atomic<bool>* gone;
    DWORD ranOn = 0;
    bool ran = false;
};

// A message-only window that takes over the jobs posted to it.
class Inbox {
public:
    Inbox() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DwDriveWorkerTestInbox";
        RegisterClassW(&wc);  // a second registration fails harmlessly
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
        if (!window_) throw std::runtime_error("no window");
    }
    ~Inbox() { Close(); }
    Inbox(const Inbox&) = delete;
    Inbox& operator=(const Inbox&) = delete;

    HWND Window() const { return window_; }
    void Close() {
        if (window_) DestroyWindow(window_);
        window_ = nullptr;
    }
    // Serves this thread's messages until `count` jobs have come (true) or the time is up.
    bool WaitForJobs(size_t count, DWORD timeoutMs) {
        return test::WaitFor(
            [&] {
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
                return jobs.size() >= count;
            },
            timeoutMs, 5);
    }

    std::vector<std::unique_ptr<Probe>> jobs;
    std::vector<DWORD> takenOn;  // the thread each job was taken over on

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
        auto* self = reinterpret_cast<Inbox*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (msg == kDone && self) {
            self->jobs.push_back(DriveWorker::Taken<Probe>(lp));
            self->takenOn.push_back(GetCurrentThreadId());
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }

    HWND window_ = nullptr;
};

struct Event {
    Event() : handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    HANDLE handle;
};

TEST(DriveWorker, RunsItsJobsInOrderOnAThreadOfItsOwnAndHandsThemBackToTheWindow) {
    Inbox inbox;
    DriveWorker worker;
    // Given before the thread starts, and after.
    worker.Post(inbox.Window(), kDone, std::make_unique<Probe>(0));
    worker.Start();
    for (int i = 1; i < 6; ++i) worker.Post(inbox.Window(), kDone, std::make_unique<Probe>(i, nullptr, i == 3));
    ASSERT_TRUE(inbox.WaitForJobs(6, 10000)) << inbox.jobs.size() << " of 6 jobs came back";
    const DWORD self = GetCurrentThreadId();
    for (size_t i = 0; i < inbox.jobs.size(); ++i) {
        EXPECT_EQ(inbox.jobs[i]->number, static_cast<int>(i)) << "out of order";
        EXPECT_NE(inbox.jobs[i]->ranOn, self) << "job " << i << " ran on the window's thread";
        EXPECT_EQ(inbox.jobs[i]->ranOn, inbox.jobs[0]->ranOn) << "job " << i << " ran on another thread";
        EXPECT_EQ(inbox.takenOn[i], self);
    }
    // A job that threw comes back all the same, with what it had found.
    EXPECT_FALSE(inbox.jobs[3]->ran);
    EXPECT_TRUE(inbox.jobs[4]->ran);
}

// A drive call that never returns, as a hung share's.
TEST(DriveWorker, AJobThatHangsHoldsUpNothingButTheJobsBehindIt) {
    Inbox inbox;
    Event gate;
    std::atomic<bool> hungGone{false};
    auto worker = std::make_unique<DriveWorker>();
    worker->Start();
    worker->Post(inbox.Window(), kDone, std::make_unique<Probe>(0, gate.handle, false, &hungGone));
    worker->Post(inbox.Window(), kDone, std::make_unique<Probe>(1));

    // Another worker and a job run alone come back meanwhile.
    DriveWorker other;
    other.Start();
    other.Post(inbox.Window(), kDone, std::make_unique<Probe>(2));
    DriveWorker::RunAlone(inbox.Window(), kDone, std::make_unique<Probe>(3));
    ASSERT_TRUE(inbox.WaitForJobs(2, 10000));
    EXPECT_FALSE(inbox.WaitForJobs(3, 200)) << "a job behind the hung one came back";
    EXPECT_NE(inbox.jobs[0]->number, 0);
    EXPECT_NE(inbox.jobs[1]->number, 0);

    // The worker goes while its thread is caught: at once, and the thread keeps what it uses.
    const ULONGLONG before = GetTickCount64();
    worker.reset();
    EXPECT_LT(GetTickCount64() - before, 1000u) << "the worker waited for its thread";
    SetEvent(gate.handle);  // the drive answers at last
    ASSERT_TRUE(inbox.WaitForJobs(3, 10000)) << "the hung job did not come back";
    EXPECT_EQ(inbox.jobs[2]->number, 0);
    EXPECT_TRUE(inbox.jobs[2]->ran);
    EXPECT_FALSE(inbox.WaitForJobs(4, 200)) << "a job given before the worker went ran after";
}

TEST(DriveWorker, AJobForAWindowThatIsGoneIsDeleted) {
    Inbox inbox;
    Event gate;
    std::atomic<bool> gone{false};
    DriveWorker worker;
    worker.Start();
    worker.Post(inbox.Window(), kDone, std::make_unique<Probe>(0, gate.handle, false, &gone));
    inbox.Close();
    SetEvent(gate.handle);
    EXPECT_TRUE(test::WaitFor([&] { return gone.load(); }, 10000)) << "the job was not deleted";
}

}  // namespace
}  // namespace dw
