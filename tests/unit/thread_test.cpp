#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "base/thread.h"

namespace dw {
namespace {

// Reports where Execute ran and when the object went away.
class Probe : public Thread {
public:
    Probe(std::promise<std::thread::id>& ran, std::promise<void>& gone, bool fail)
        : ran_(ran), gone_(gone), fail_(fail) {}
    ~Probe() override { gone_.set_value(); }

protected:
    void Execute() override {
        ran_.set_value(std::this_thread::get_id());
        if (fail_) throw std::runtime_error("failure inside the worker");
    }

private:
    std::promise<std::thread::id>& ran_;
    std::promise<void>& gone_;
    bool fail_;
};

TEST(WorkerThread, RunsElsewhereAndFreesItself) {
    for (bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "Execute throws" : "Execute returns");
        std::promise<std::thread::id> ran;
        std::promise<void> gone;
        Thread::Start(std::make_unique<Probe>(ran, gone, fail));
        auto ranOn = ran.get_future();
        auto deleted = gone.get_future();
        ASSERT_EQ(ranOn.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_NE(ranOn.get(), std::this_thread::get_id());
        // A throwing Execute neither ends the process nor keeps the object alive.
        ASSERT_EQ(deleted.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    }
}

}  // namespace
}  // namespace dw
