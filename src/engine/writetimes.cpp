/*
 * Keeps each drive's last write time and turns it into the texts of the list and the tray icon. A
 * caller takes a number from BeginCycle and hands each write's result to Record with it; those
 * numbers tell whether a write directly follows the drive's previous one. Restart moves the start
 * of the run past the numbers given out so far, so late results of an earlier run are shown but
 * not counted. The text functions only read what was recorded.
 */
#include "engine/writetimes.h"

#include <algorithm>
#include <vector>

#include "base/text.h"

namespace dw {
namespace {

// The decimal digits of a number (std::to_string would put a copy of itself at every call).
std::string Digits(unsigned long long n) {
    // Twenty digits hold the largest 64-bit value, 18446744073709551615. They are filled in from
    // the end, and testing after the first digit lets 0 come out as "0".
    char buffer[20];
    char* first = buffer + sizeof buffer;
    do *--first = static_cast<char>('0' + n % 10);
    while (n /= 10);
    return std::string(first, buffer + sizeof buffer);
}

// The length of UTF-8 text in UTF-16 units: a four-byte sequence takes two, any other one.
size_t Utf16Units(std::string_view utf8) {
    size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++units;  // the first byte of a character
        if (c >= 0xF0) ++units;           // beyond the basic plane: a surrogate pair
    }
    return units;
}

// The longest start of `utf8` that takes at most `units` UTF-16 units and ends at a character.
std::string_view CutToUnits(std::string_view utf8, size_t units) {
    size_t used = 0, end = 0;
    for (size_t at = 0; at < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        // A stray continuation byte counts as one byte long, so the loop moves on whatever the
        // text holds.
        const size_t length = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const size_t need = c >= 0xF0 ? 2 : 1;
        if (used + need > units || at + length > utf8.size()) break;
        used += need;
        at += length;
        end = at;
    }
    return utf8.substr(0, end);
}

}  // namespace

void WriteTimes::Restart() {
    for (WriteTime& time : drives_) {
        time.wakeUps = 0;
        time.skipped = 0;
        time.writtenCycle = 0;
    }
    // Numbering goes on across runs: after cycle 7 the new run starts at 8, and a late result of
    // cycle 7 falls below it.
    firstCycle_ = cycle_ + 1;
}

WriteTime* WriteTimes::Slot(char letter) {
    return letter >= 'A' && letter <= 'Z' ? &drives_[static_cast<size_t>(letter - 'A')] : nullptr;
}

void WriteTimes::SkipTick(char busy) {
    // Using up a number breaks the chain: a write in cycle 5, a skipped 6 and a slow write in 7
    // make no wake-up, since 5 + 1 is not 7.
    ++cycle_;
    if (WriteTime* t = Slot(busy)) ++t->skipped;
}

bool WriteTimes::Record(char letter, unsigned long long cycle, std::optional<long long> micros, std::string clock) {
    WriteTime* t = Slot(letter);
    if (!t) return false;
    const bool thisRun = cycle >= firstCycle_;
    t->timed = true;
    t->clock = std::move(clock);
    t->failed = !micros;
    t->micros = micros ? std::max(*micros, 0LL) : 0;
    // Compared before writtenCycle is overwritten below. The test for 0 is needed because 0 + 1
    // would match cycle 1, the very first. A failed write leaves the number alone, so success in
    // 4, failure in 5 and a slow write in 6 is no wake-up either.
    t->wokeUp = micros && thisRun && t->micros >= kWakeUpMicros && t->writtenCycle != 0 &&
                t->writtenCycle + 1 == cycle;
    if (t->wokeUp) ++t->wakeUps;
    if (micros && thisRun) t->writtenCycle = cycle;
    if (micros) lastClock_ = t->clock;
    return t->wokeUp;
}

const WriteTime* WriteTimes::Find(char letter) const {
    if (letter < 'A' || letter > 'Z') return nullptr;
    const WriteTime& t = drives_[static_cast<size_t>(letter - 'A')];
    // A drive with skipped ticks alone is returned with timed still false, so readers must test
    // timed before using the write's values.
    return t.timed || t.skipped > 0 ? &t : nullptr;
}

std::string DurationText(long long micros, std::string_view decimal, const TranslateFn& translate) {
    const bool seconds = micros >= 1'000'000;
    // 2450000 microseconds make 24 tenths, shown as 2 and 4 around the separator; 999999 make 999
    // ms, not 1000.
    const auto units = static_cast<unsigned long long>(micros / (seconds ? 100'000 : 1000));  // tenths or ms
    std::string number = Digits(seconds ? units / 10 : units);
    if (seconds) number.append(decimal).append(1, static_cast<char>('0' + units % 10));
    return FormatText(translate(seconds ? "%s s" : "%s ms"), number);
}

std::string WriteTimeCell(const WriteTime* time, std::string_view decimal, const TranslateFn& translate) {
    if (!time || !time->timed) return {};
    if (time->failed) return translate("error");
    std::string text = DurationText(time->micros, decimal, translate);
    if (time->wokeUp) text += " \u25B2";
    return text;
}

std::string WakeUpText(char letter, long long micros, std::string_view decimal, const TranslateFn& translate) {
    return FormatText(translate("%s: woke up (%s): try a shorter interval"),
                      {std::string(1, letter), DurationText(micros, decimal, translate)});
}

std::string WriteTimeTip(const WriteTime* time, const TranslateFn& translate) {
    if (!time) return {};
    std::string tip;
    if (time->timed) {
        tip = FormatText(translate("Last write: %s"), time->clock);
        tip += "\r\n";
        tip += FormatText(translate("Wake-ups since Start: %s"), Digits(static_cast<unsigned>(time->wakeUps)));
        tip += "\r\n";
    }
    tip += FormatText(translate("Cycles skipped since Start (drive busy): %s"),
                      Digits(static_cast<unsigned>(time->skipped)));
    return tip;
}

std::string TrayTip(std::string_view title, CycleState state, int intervalSeconds, const WriteTimes& times,
                    const TranslateFn& translate) {
    std::vector<std::string> parts;
    switch (state) {
    case CycleState::Running:
        parts.push_back(FormatText(translate("Writing every %s s"), Digits(static_cast<unsigned>(std::max(intervalSeconds, 0)))));
        break;
    case CycleState::Stopped: parts.push_back(translate("Stopped")); break;
    case CycleState::Paused: parts.push_back(translate("Paused: on battery power")); break;
    }
    if (!times.LastClock().empty()) parts.push_back(FormatText(translate("last %s"), times.LastClock()));
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const WriteTime* time = times.Find(letter);
        if (!time || time->wakeUps == 0) continue;
        const std::string drive(1, letter);
        parts.push_back(time->wakeUps == 1 ? FormatText(translate("%s: woke up once"), drive)
                                           : FormatText(translate("%s: woke up %s times"),
                                                        {drive, Digits(static_cast<unsigned>(time->wakeUps))}));
    }

    // The parts are joined as the language lists things ("%s, %s": a full-width comma in Japanese).
    const std::string list = translate("%s, %s");
    auto join = [&list](const std::string& head, const std::string& part) { return FormatText(list, {head, part}); };
    std::string whole = std::string(title) + "\n" + parts.front();
    for (size_t i = 1; i < parts.size(); ++i) whole = join(whole, parts[i]);
    if (Utf16Units(whole) <= kTrayTipMax) return whole;

    // Too long: the parts that fit, and a mark that says more is left out.
    const std::string more = "\u2026";
    std::string tip = std::string(title) + "\n" + parts.front();
    // The mark itself takes one unit: 126 units of text and the mark make 127.
    if (Utf16Units(join(tip, more)) > kTrayTipMax)
        return std::string(CutToUnits(tip, kTrayTipMax - 1)) + more;  // cut at a character
    for (size_t i = 1; i < parts.size(); ++i) {
        // Each candidate is measured with the mark joined on, so the text returned below fits. The
        // first part that does not fit ends the loop, and later ones are not tried even if
        // shorter.
        std::string longer = join(tip, parts[i]);
        if (Utf16Units(join(longer, more)) > kTrayTipMax) break;
        tip = std::move(longer);
    }
    return join(tip, more);
}

CellLook WriteTimeLook(const WriteTime* time, bool served) {
    // Greyed comes first, so a drive that woke up loses the warning colour once it is no longer
    // served.
    if (!served) return CellLook::Greyed;
    return time && time->wokeUp ? CellLook::Warning : CellLook::Normal;
}

unsigned WarningColorOn(unsigned window) {
    // Relative brightness (ITU-R BT.601 weights), 0..255.
    unsigned r = window & 0xFF, g = (window >> 8) & 0xFF, b = (window >> 16) & 0xFF;
    // Pure green gives 587 * 255 / 1000 = 149 and counts as light; pure blue gives 29 and counts
    // as dark.
    bool light = (299 * r + 587 * g + 114 * b) / 1000 >= 128;
    return light ? 0x0050B3u : 0x00B9FFu;  // RGB(179, 80, 0) or RGB(255, 185, 0)
}

}  // namespace dw
