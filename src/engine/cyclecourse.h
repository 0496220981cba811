// The course of the keep-awake write cycle, apart from the window and the drives: one cycle at a
// time, its ticked rows served one after another in list order, each drive's step handed to the
// drive worker and its answer applied before the next row is looked at; and the ticks of Timer1
// that come while a cycle still runs, which start nothing. Pure.
#pragma once

#include <functional>
#include <optional>

namespace dw {

class CycleCourse {
public:
    // What a tick of Timer1 leads to.
    enum class Tick {
        Begin,        // no cycle runs: a new one begins now
        SkippedBusy,  // a drive's step is with the worker: nothing starts; counted for that drive
        Skipped,      // the cycle waits for the user (an error box): nothing starts
    };

    bool Running() const { return phase_ != Phase::Idle; }

    // Start pressed while stopped. True: the run's first cycle begins now (call Begin). False: a
    // cycle of the run stopped before is still going; the first cycle of the new run begins as
    // soon as that one is over (TakeWantedStart).
    bool Start();
    // Stop pressed: a first cycle still waiting for an old one will not come. A running cycle
    // finishes its remaining rows; the window stops Timer1, so no next one comes.
    void Stop() { startWanted_ = false; }
    // A tick of Timer1.
    Tick OnTick();

    // A new cycle: its first row is the first ticked one.
    void Begin();
    // The row to serve next, on the rows as they are now (a refresh may have rebuilt them since
    // the last step): the first ticked row after the one served last, of `rowCount` rows. Nothing
    // when none is left; the cycle is over then.
    std::optional<int> NextRow(int rowCount, const std::function<bool(int row)>& ticked);
    // The step of the row NextRow gave, of drive `letter`, is now with the worker.
    void Serving(char letter);
    // The worker's answer for it has come; the window applies it (and may show an error box).
    void Answered();
    // The drive whose step is with the worker; '\0' when none is.
    char BusyDrive() const { return phase_ == Phase::Serving ? letter_ : '\0'; }
    // Once a cycle is over: true (once) when a Start came while it ran and was not taken back.
    bool TakeWantedStart();

private:
    enum class Phase { Idle, Between, Serving, Answered };
    Phase phase_ = Phase::Idle;
    int row_ = -1;  // the row served last in this cycle
    char letter_ = '\0';
    bool startWanted_ = false;
};

}  // namespace dw
