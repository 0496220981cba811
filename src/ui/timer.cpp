/*
 * Keeps the interval and the enabled flag apart from the window's own timer, so both can be set
 * before the window exists. Arm brings the window's timer in line with them and has to run again
 * once the window is created.
 */
#include "ui/timer.h"

#include "ui/form.h"

namespace ui {
namespace {
// Shared by all timers, so that no two get the same ID.
UINT_PTR gNextTimerId = 0x5000;
}

Timer::Timer(Form& owner, UINT interval, bool enabled) : owner_(owner), id_(gNextTimerId++), interval_(interval) {
    owner_.RegisterTimer(this);
    SetEnabled(enabled);
}

Timer::~Timer() {
    if (enabled_ && owner_.Handle()) KillTimer(owner_.Handle(), id_);
    owner_.UnregisterTimer(this);
}

void Timer::Arm() {
    if (owner_.Handle()) {
        if (enabled_ && interval_ > 0)
            SetTimer(owner_.Handle(), id_, interval_, nullptr);
        else
            KillTimer(owner_.Handle(), id_);
    }
}

void Timer::SetInterval(UINT interval) {
    interval_ = interval;
    Arm();
}

void Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Arm();
}

void Timer::Fire() {
    if (enabled_ && OnTimer) OnTimer();
}

}  // namespace ui
