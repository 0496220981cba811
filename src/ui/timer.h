// A window timer of a form: Interval in milliseconds, Enabled, OnTimer.
#pragma once

#include <windows.h>

#include <functional>

namespace ui {

class Form;

class Timer {
public:
    Timer(Form& owner, UINT interval, bool enabled = false);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    UINT Interval() const { return interval_; }
    // A new interval restarts a running timer's countdown.
    void SetInterval(UINT interval);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    UINT_PTR Id() const { return id_; }
    void Fire();
    // Applies Interval and Enabled to the owner's window (a no-op until the window exists).
    void Arm();

    std::function<void()> OnTimer;

private:
    Form& owner_;
    UINT_PTR id_;
    UINT interval_;
    bool enabled_ = false;
};

}  // namespace ui
