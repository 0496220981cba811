/*
 * Checks that a worker object runs on another thread, is freed without help from its starter, and
 * can pass a value back. Thread::Start takes ownership of the object and runs its Execute. Probe
 * reports through promises and Putter through a shared HandOff, so the tests wait on those and
 * keep no pointer to the worker. Waits are limited to ten seconds, so a worker that does not
 * report fails the test instead of hanging it.
 */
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
    // The destructor is the one sign that the object was freed, so the test waits for this
    // promise.
    ~Probe() override { gone_.set_value(); }

protected:
    void Execute() override {
        ran_.set_value(std::this_thread::get_id());
        if (fail_) throw std::runtime_error("failure inside the worker");
    }

private:
    // These are references to the test's own locals, which must outlive the worker.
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

// A worker's value reaches the starting thread whole, once the flag says it is there.
class Putter : public Thread {
public:
    // Shared ownership keeps the HandOff alive whichever side finishes first.
    explicit Putter(std::shared_ptr<HandOff<std::string>> handOff) : handOff_(std::move(handOff)) {}

protected:
    void Execute() override { handOff_->Put(std::string(100000, 'x')); }

private:
    std::shared_ptr<HandOff<std::string>> handOff_;
};

TEST(WorkerThread, HandsItsValueOverOnce) {
    auto handOff = std::make_shared<HandOff<std::string>>();
    EXPECT_FALSE(handOff->Ready());
    Thread::Start(std::make_unique<Putter>(handOff));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!handOff->Ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    // The loop also ends at the deadline, so readiness is checked again before Take.
    ASSERT_TRUE(handOff->Ready());
    EXPECT_EQ(handOff->Take(), std::string(100000, 'x'));
}

}  // namespace
}  // namespace dw
