/*
 * Tracks one write cycle's place among the rows as a small state machine. The caller runs Begin,
 * then repeats NextRow, Serving and Answered until NextRow gives nothing, and then asks
 * TakeWantedStart.
 */
#include "engine/cyclecourse.h"

namespace dw {

bool CycleCourse::Start() {
    if (!Running()) return true;
    startWanted_ = true;
    return false;
}

CycleCourse::Tick CycleCourse::OnTick() {
    switch (phase_) {
    case Phase::Idle: return Tick::Begin;
    case Phase::Serving: return Tick::SkippedBusy;
    case Phase::Between:
    case Phase::Answered: break;
    }
    return Tick::Skipped;
}

void CycleCourse::Begin() {
    phase_ = Phase::Between;
    row_ = -1;
    letter_ = '\0';
}

std::optional<int> CycleCourse::NextRow(int rowCount, const std::function<bool(int row)>& ticked) {
    if (!Running()) return std::nullopt;
    // Resumes by index: after row 1, with row 2 unticked and row 3 ticked, it gives 3.
    for (int row = row_ + 1; row < rowCount; ++row) {
        if (!ticked(row)) continue;
        row_ = row;
        phase_ = Phase::Between;
        return row;
    }
    phase_ = Phase::Idle;
    letter_ = '\0';
    return std::nullopt;
}

void CycleCourse::Serving(char letter) {
    phase_ = Phase::Serving;
    letter_ = letter;
}

void CycleCourse::Answered() {
    // In any other phase an answer changes nothing.
    if (phase_ == Phase::Serving) phase_ = Phase::Answered;
}

bool CycleCourse::TakeWantedStart() {
    if (Running() || !startWanted_) return false;
    startWanted_ = false;
    return true;
}

}  // namespace dw
