// The drive list's write times: how long each drive's last keep-awake write took, whether it
// woke the drive up, and the texts and looks that show it. Kept by drive letter, apart from the
// rows, so that a rebuilt list finds them again.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace dw {

// A write that takes at least this long on a drive whose write succeeded in the cycle right before
// woke the drive up: an awake drive answers in milliseconds, one that spun down waits for the
// spin-up.
inline constexpr long long kWakeUpMicros = 1'000'000;

// One drive's last timed write.
struct WriteTime {
    long long micros = 0;  // create or open, write, flush and close, in microseconds
    bool failed = false;   // the write raised an error (micros is 0 then)
    bool wokeUp = false;
    std::string clock{};   // the local time of the write, as the user's locale writes it
    int wakeUps = 0;       // since Start
    // Ticks of Timer1 since Start that started no cycle because this drive's step was still
    // under way.
    int skipped = 0;
    // The latest cycle since Start in which the drive's write succeeded; 0: none.
    unsigned long long writtenCycle = 0;
    bool timed = false;  // a write of the drive was timed at all
};

class WriteTimes {
public:
    // Start: the wake-up and skip counts and the memory of earlier cycles go; the last values
    // stay. A cycle of the run before that is still going records its times, but they count
    // for nothing in the new run.
    void Restart();
    // Numbers the next cycle (1, 2, ...); its writes are recorded with its number.
    unsigned long long BeginCycle() { return ++cycle_; }
    // A tick of Timer1 that started no cycle because one was still running: the cycle after it
    // does not follow the one before (a slow write then says nothing about the interval), and it
    // counts as skipped for `busy`, the drive whose step was under way ('\0': none, the cycle
    // waited for the user). Letters other than A to Z are not kept.
    void SkipTick(char busy);
    // Records the write of the drive `letter` in cycle `cycle`: how long it took, or nullopt for a
    // write that failed. True when it woke the drive up: it took kWakeUpMicros or more and the
    // drive's write succeeded in cycle `cycle` - 1 of the same run (so never at the first write
    // after Start). Letters other than A to Z are not kept.
    bool Record(char letter, unsigned long long cycle, std::optional<long long> micros, std::string clock);
    // What is known of the drive: nullptr before its first write and its first skipped tick.
    const WriteTime* Find(char letter) const;
    // The local time of the latest write that succeeded, of any drive; empty before the first.
    // Kept across Start, as the drives' last values are.
    const std::string& LastClock() const { return lastClock_; }

private:
    WriteTime* Slot(char letter);

    std::array<WriteTime, 26> drives_;  // A to Z
    unsigned long long cycle_ = 0;
    unsigned long long firstCycle_ = 1;  // the first cycle of the run since Start
    std::string lastClock_;
};

using TranslateFn = std::function<std::string(std::string_view)>;

// "12 ms" below one second (whole milliseconds), "2.4 s" from one second on (tenths, behind
// `decimal`, the locale's separator); both cut, not rounded, so a text in seconds always means a
// second or more. The units come from the translations of "%s ms" and "%s s".
std::string DurationText(long long micros, std::string_view decimal, const TranslateFn& translate);

// The text of a drive's Last Write cell: empty before its first write, the translated "error"
// after a failed one, else the duration, with " ▲" when the write woke the drive up.
std::string WriteTimeCell(const WriteTime* time, std::string_view decimal, const TranslateFn& translate);

// "D: woke up (2.4 s): try a shorter interval", translated.
std::string WakeUpText(char letter, long long micros, std::string_view decimal, const TranslateFn& translate);

// The row's tooltip: the time of the last write, the drive's wake-ups since Start, and the
// cycles skipped since Start while the drive was still busy, one a line (the first two only once
// a write was timed); empty when nothing is known of the drive.
std::string WriteTimeTip(const WriteTime* time, const TranslateFn& translate);

// How a Last Write cell is drawn: greyed while its drive is not served (unticked, or the cycle
// stopped), in the warning colour when the last write woke the drive up, else as any cell.
enum class CellLook { Normal, Greyed, Warning };
CellLook WriteTimeLook(const WriteTime* time, bool served);

// What the write cycle is doing, as the tray icon's tip tells it.
enum class CycleState {
    Stopped,
    Running,
    Paused,  // running, but on battery power with Pause on Battery Power on: nothing is written
};

// The longest tip the notification area shows, in UTF-16 units (its buffer holds 128 with the end).
inline constexpr size_t kTrayTipMax = 127;

// The tray icon's tip with Show Write Times on: `title`, a line break, then the state ("Writing
// every 30 s", "Stopped" or "Paused: on battery power"), the time of the last write and each
// drive woken up since Start, A to Z, joined by ", ": "Writing every 30 s, last 12:03:01, D: woke
// up 2 times". Translated. A tip longer than kTrayTipMax keeps the parts that fit and ends in
// ", …"; a first line too long on its own is cut at a character and ends in "…".
std::string TrayTip(std::string_view title, CycleState state, int intervalSeconds, const WriteTimes& times,
                    const TranslateFn& translate);

// The warning colour (0x00BBGGRR) on a background of `window`: dark amber on a light background,
// amber on a dark one, so that it reads either way.
unsigned WarningColorOn(unsigned window);

}  // namespace dw
