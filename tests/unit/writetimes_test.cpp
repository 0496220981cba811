// The drive list's write times: what counts as a drive woken up, and the texts and looks of the
// Last Write column, its tooltip and the status bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf.h"
#include "engine/writetimes.h"

namespace dw {
namespace {

std::string English(std::string_view text) { return std::string(text); }

// A language file's entries; texts it lacks stay English.
TranslateFn Language(std::map<std::string, std::string> table) {
    return [table = std::move(table)](std::string_view text) {
        auto it = table.find(std::string(text));
        return it == table.end() ? std::string(text) : it->second;
    };
}

constexpr long long kMs = 1000;
constexpr long long kSlow = 2'400 * kMs;

// One step of a run of drive D: a Start, a cycle in which D's write took so long (nullopt: it
// failed), a cycle without D (unticked), or a tick of Timer1 skipped while D's step was under way.
struct Step {
    enum class Op { Start, Write, Unticked, Skip } op;
    std::optional<long long> micros{};
    bool wokeUp = false;  // expected
};
Step Start() { return Step{Step::Op::Start}; }
Step Write(std::optional<long long> micros, bool wokeUp = false) { return Step{Step::Op::Write, micros, wokeUp}; }
Step Unticked() { return Step{Step::Op::Unticked}; }
Step Skip() { return Step{Step::Op::Skip}; }

struct WakeCase {
    const char* name;
    std::vector<Step> steps;
    int wakeUps;  // after the last step
};

TEST(WriteTimes, AWriteOfASecondOrMoreWakesTheDriveOnlyAfterASuccessfulWriteInTheCycleBefore) {
    const WakeCase cases[] = {
        {"first write after Start never counts", {Start(), Write(kSlow)}, 0},
        {"slow after a write in the cycle before", {Start(), Write(5 * kMs), Write(kSlow, true)}, 1},
        {"exactly one second counts", {Start(), Write(5 * kMs), Write(1000 * kMs, true)}, 1},
        {"just under one second does not", {Start(), Write(5 * kMs), Write(999'999)}, 0},
        {"every slow write in a row counts", {Start(), Write(kSlow), Write(kSlow, true), Write(kSlow, true)}, 2},
        {"a cycle without the drive (unticked) breaks the chain",
         {Start(), Write(5 * kMs), Unticked(), Write(kSlow), Write(kSlow, true)}, 1},
        {"a failed write breaks the chain",
         {Start(), Write(5 * kMs), Write(std::nullopt), Write(kSlow), Write(kSlow, true)}, 1},
        {"a failed write never counts, however long", {Start(), Write(5 * kMs), Write(std::nullopt)}, 0},
        {"Start forgets the cycle before and the count",
         {Start(), Write(5 * kMs), Write(kSlow, true), Start(), Write(kSlow), Write(kSlow, true)}, 1},
        // The write after a skipped tick comes two intervals after the one before: a slow one says
        // nothing about the interval (writes slower than the interval would all count otherwise).
        {"a skipped tick breaks the chain", {Start(), Write(5 * kMs), Skip(), Write(kSlow), Write(kSlow, true)}, 1},
        {"writes slower than the interval never count",
         {Start(), Write(kSlow), Skip(), Write(kSlow), Skip(), Write(kSlow)}, 0},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTimes times;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            switch (s.op) {
            case Step::Op::Start: times.Restart(); continue;
            case Step::Op::Unticked: times.BeginCycle(); continue;
            case Step::Op::Skip: times.SkipTick('D'); continue;
            case Step::Op::Write: break;
            }
            EXPECT_EQ(times.Record('D', times.BeginCycle(), s.micros, "12:00:00"), s.wokeUp) << "step " << i;
            ASSERT_NE(times.Find('D'), nullptr);
            EXPECT_EQ(times.Find('D')->wokeUp, s.wokeUp) << "step " << i;
        }
        EXPECT_EQ(times.Find('D')->wakeUps, c.wakeUps);
    }
}

TEST(WriteTimes, DrivesAreKeptApartByLetterAndStartKeepsTheLastValues) {
    WriteTimes times;
    EXPECT_EQ(times.BeginCycle(), 1u);
    EXPECT_FALSE(times.Record('D', 1, 4 * kMs, "10:00:01"));
    EXPECT_FALSE(times.Record('E', 1, std::nullopt, "10:00:02"));
    EXPECT_EQ(times.BeginCycle(), 2u);
    EXPECT_TRUE(times.Record('D', 2, kSlow, "10:00:31"));
    EXPECT_EQ(times.Find('F'), nullptr);
    EXPECT_TRUE(times.Find('E')->failed);

    times.Restart();
    const WriteTime* d = times.Find('D');
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->micros, kSlow);
    EXPECT_TRUE(d->wokeUp);  // the cell keeps its mark until the next write
    EXPECT_EQ(d->clock, "10:00:31");
    EXPECT_EQ(d->wakeUps, 0);
    EXPECT_EQ(times.BeginCycle(), 3u);
}

// A cycle of the run stopped before can still be going at Start; what its drives answer then is
// shown as their last write, but it is no write of the new run.
TEST(WriteTimes, AWriteOfTheRunBeforeStartIsShownButIsNoCycleBeforeForTheNewRun) {
    WriteTimes times;
    const unsigned long long old = times.BeginCycle();
    times.Restart();
    EXPECT_FALSE(times.Record('D', old, 4 * kMs, "10:00:01"));
    EXPECT_EQ(times.Find('D')->micros, 4 * kMs);
    EXPECT_FALSE(times.Record('D', times.BeginCycle(), kSlow, "10:00:11")) << "the first write of the run woke D up";
    EXPECT_TRUE(times.Record('D', times.BeginCycle(), kSlow, "10:00:21"));
}

TEST(WriteTimes, SkippedTicksCountForTheBusyDriveUntilTheNextStart) {
    WriteTimes times;
    times.BeginCycle();
    times.SkipTick('D');
    times.SkipTick('D');
    times.SkipTick('\0');  // the cycle waited in an error box: no drive was busy
    times.SkipTick('E');
    ASSERT_NE(times.Find('D'), nullptr) << "a drive busy since its first write is not known";
    EXPECT_EQ(times.Find('D')->skipped, 2);
    EXPECT_FALSE(times.Find('D')->timed);
    EXPECT_EQ(times.Find('E')->skipped, 1);
    EXPECT_EQ(times.Find('F'), nullptr);
    EXPECT_EQ(times.BeginCycle(), 6u) << "skipped ticks number no cycle of their own";

    times.Record('E', 6, 4 * kMs, "10:00:01");
    times.Restart();
    EXPECT_EQ(times.Find('D'), nullptr) << "Start keeps a count of skipped cycles";
    EXPECT_EQ(times.Find('E')->skipped, 0);
}

TEST(WriteTimeTexts, DurationInWholeMillisecondsBelowASecondAndTenthsFromOneOn) {
    struct Case {
        long long micros;
        const char* decimal;
        const char* expected;
    };
    for (const Case& c : {
             Case{0, ".", "0 ms"},
             Case{999, ".", "0 ms"},
             Case{12'345, ".", "12 ms"},
             Case{999'999, ".", "999 ms"},   // cut, never "1000 ms" nor "1.0 s" below a second
             Case{1'000'000, ".", "1.0 s"},
             Case{2'449'999, ".", "2.4 s"},
             Case{2'450'000, ",", "2,4 s"},  // the locale's separator
             Case{12'345'678, ".", "12.3 s"},
         }) {
        EXPECT_EQ(DurationText(c.micros, c.decimal, English), c.expected) << c.micros;
    }
    const TranslateFn russian = Language({{"%s ms", "%s мс"}, {"%s s", "%s с"}});
    EXPECT_EQ(DurationText(12'000, ",", russian), "12 мс");
    EXPECT_EQ(DurationText(2'400'000, ",", russian), "2,4 с");
}

TEST(WriteTimeTexts, CellShowsNothingAnErrorOrTheDurationWithTheWakeUpMark) {
    WriteTime fast{.micros = 12'000, .timed = true};
    WriteTime woke{.micros = 2'400'000, .wokeUp = true, .timed = true};
    WriteTime failed{.failed = true, .timed = true};
    WriteTime busySinceStart{.skipped = 2};  // its first write has not answered yet
    EXPECT_EQ(WriteTimeCell(nullptr, ".", English), "");
    EXPECT_EQ(WriteTimeCell(&busySinceStart, ".", English), "");
    EXPECT_EQ(WriteTimeCell(&fast, ".", English), "12 ms");
    EXPECT_EQ(WriteTimeCell(&woke, ".", English), "2.4 s \u25B2");
    EXPECT_EQ(WriteTimeCell(&failed, ".", English), "error");
    EXPECT_EQ(WriteTimeCell(&failed, ".", Language({{"error", "Fehler"}})), "Fehler");
}

TEST(WriteTimeTexts, StatusAndTooltipPlaceTheValuesWhereTheTranslationPutsThem) {
    const char* const key = "%s: woke up (%s): try a shorter interval";
    struct Case {
        const char* translation;  // nullptr: English
        const char* expected;
    };
    for (const Case& c : {
             Case{nullptr, "D: woke up (2.4 s): try a shorter interval"},
             Case{"%s: aufgeweckt (%s): kürzeres Intervall wählen", "D: aufgeweckt (2,4 s): kürzeres Intervall wählen"},
             Case{"%s wurde geweckt", "D wurde geweckt"},       // a lost placeholder drops its value
             Case{"%s (%s) %s %d", "D (2,4 s) %s %d"},        // an extra one stays as it is
         }) {
        TranslateFn translate = c.translation ? Language({{key, c.translation}}) : TranslateFn(English);
        EXPECT_EQ(WakeUpText('D', 2'400'000, c.translation ? "," : ".", translate), c.expected);
    }

    WriteTime time{
        .micros = 2'400'000, .wokeUp = true, .clock = "14:03:22", .wakeUps = 3, .skipped = 12, .timed = true};
    EXPECT_EQ(WriteTimeTip(&time, English),
              "Last write: 14:03:22\r\nWake-ups since Start: 3\r\nCycles skipped since Start (drive busy): 12");
    EXPECT_EQ(WriteTimeTip(&time, Language({{"Last write: %s", "Letzter Schreibvorgang: %s"},
                                            {"Wake-ups since Start: %s", "Aufweckvorgänge seit Start: %s"},
                                            {"Cycles skipped since Start (drive busy): %s", "%s übersprungen"}})),
              "Letzter Schreibvorgang: 14:03:22\r\nAufweckvorgänge seit Start: 3\r\n12 übersprungen");
    // A drive whose first write has not answered yet: only what is known.
    WriteTime busy{.skipped = 4};
    EXPECT_EQ(WriteTimeTip(&busy, English), "Cycles skipped since Start (drive busy): 4");
    EXPECT_EQ(WriteTimeTip(nullptr, English), "");
}

TEST(WriteTimeLooks, GreyedWhileNotServedWarningWhenWokenUp) {
    WriteTime fast{.micros = 12'000, .timed = true}, woke{.micros = 2'400'000, .wokeUp = true, .timed = true},
        failed{.failed = true, .timed = true};
    struct Case {
        const WriteTime* time;
        bool served;
        CellLook look;
    };
    for (const Case& c : {
             Case{nullptr, true, CellLook::Normal},
             Case{&fast, true, CellLook::Normal},
             Case{&woke, true, CellLook::Warning},
             Case{&failed, true, CellLook::Normal},
             Case{&woke, false, CellLook::Greyed},  // unticked or stopped wins over the mark
             Case{&fast, false, CellLook::Greyed},
         }) {
        EXPECT_EQ(WriteTimeLook(c.time, c.served), c.look) << c.time << " served " << c.served;
    }
    // Dark amber on white and on the classic light grey, amber on black and on dark blue.
    EXPECT_EQ(WarningColorOn(0xFFFFFF), 0x0050B3u);
    EXPECT_EQ(WarningColorOn(0xC0C0C0), 0x0050B3u);
    EXPECT_EQ(WarningColorOn(0x000000), 0x00B9FFu);
    EXPECT_EQ(WarningColorOn(0x800000), 0x00B9FFu);
}

// ---- the tray icon's tip ----

// Each drive of `wakeUps` woken up that many times since Start, its last write at `clock`.
WriteTimes WokenUp(const std::vector<std::pair<char, int>>& wakeUps, const std::string& clock) {
    WriteTimes times;
    times.Restart();
    int most = 0;
    for (const auto& entry : wakeUps) most = std::max(most, entry.second);
    for (int cycle = 0; cycle <= most; ++cycle) {
        const unsigned long long number = times.BeginCycle();
        for (const auto& [letter, count] : wakeUps)
            if (cycle <= count) times.Record(letter, number, cycle == 0 ? kMs : kSlow, clock);
    }
    return times;
}

size_t Utf16Units(const std::string& text) { return Utf8ToUtf16(text).size(); }

TEST(TrayTip, StateLastWriteAndTheDrivesWokenUpUnderTheTitle) {
    const std::string title = "QUARVEL - Drivewake";
    const WriteTimes woken = WokenUp({{'D', 2}, {'E', 1}}, "12:03:01");
    EXPECT_EQ(TrayTip(title, CycleState::Running, 30, woken, English),
              title + "\nWriting every 30 s, last 12:03:01, D: woke up 2 times, E: woke up once");
    EXPECT_EQ(TrayTip(title, CycleState::Paused, 30, woken, English),
              title + "\nPaused: on battery power, last 12:03:01, D: woke up 2 times, E: woke up once");
    // Before the first write there is neither a time nor a wake-up; a failed write sets no time.
    WriteTimes failed;
    failed.Restart();
    failed.Record('D', failed.BeginCycle(), std::nullopt, "12:00:00");
    EXPECT_EQ(TrayTip(title, CycleState::Stopped, 30, WriteTimes{}, English), title + "\nStopped");
    EXPECT_EQ(TrayTip(title, CycleState::Stopped, 30, failed, English), title + "\nStopped");
    // A new Start forgets the wake-ups, not the time of the last write.
    WriteTimes restarted = woken;
    restarted.Restart();
    EXPECT_EQ(TrayTip(title, CycleState::Running, 45, restarted, English), title + "\nWriting every 45 s, last 12:03:01");

    const TranslateFn japanese = Language({{"Writing every %s s", "%s \u79D2\u3054\u3068\u306B\u66F8\u304D\u8FBC\u307F"},
                                           {"last %s", "\u6700\u7D42 %s"},
                                           {"%s: woke up %s times", "%s\uFF1A%s \u56DE\u5FA9\u5E30"},
                                           {"%s, %s", "%s\u3001%s"}});
    EXPECT_EQ(TrayTip(title, CycleState::Running, 30, WokenUp({{'D', 3}}, "12:03:01"), japanese),
              title + "\n30 \u79D2\u3054\u3068\u306B\u66F8\u304D\u8FBC\u307F\u3001\u6700\u7D42 12:03:01\u3001D\uFF1A3 \u56DE\u5FA9\u5E30");
}

TEST(TrayTip, ALongTipKeepsTheWholePartsThatFitAndMarksTheRest) {
    const std::string title = "QUARVEL - Drivewake";
    std::vector<std::pair<char, int>> many;
    for (char letter = 'C'; letter <= 'Z'; ++letter) many.emplace_back(letter, 12);
    const std::string tip = TrayTip(title, CycleState::Running, 9999, WokenUp(many, "23:59:59"), English);
    // 118 units with three drives; a fourth would leave no room for the mark.
    EXPECT_EQ(tip, title + "\nWriting every 9999 s, last 23:59:59, C: woke up 12 times, D: woke up 12 times, "
                           "E: woke up 12 times, \u2026");
    EXPECT_LE(Utf16Units(tip), kTrayTipMax);

    // Exactly 127 units fit without a mark.
    const std::string fits(kTrayTipMax - std::string("\nStopped").size(), 'q');
    EXPECT_EQ(TrayTip(fits, CycleState::Stopped, 30, WriteTimes{}, English), fits + "\nStopped");

    // A first line too long on its own is cut at a character: a letter beyond the basic plane
    // (two UTF-16 units) is kept whole or left out.
    std::string wide;
    for (int i = 0; i < 70; ++i) wide += "\U0001F50B";  // 140 units
    for (const std::string& start : {wide, "x" + wide}) {
        const std::string cut = TrayTip(start, CycleState::Stopped, 30, WriteTimes{}, English);
        EXPECT_LE(Utf16Units(cut), kTrayTipMax);
        EXPECT_GE(Utf16Units(cut), kTrayTipMax - 1);
        EXPECT_TRUE(cut.ends_with("\U0001F50B\u2026")) << "cut inside a letter";
        EXPECT_EQ(Utf8ToUtf16(cut).find(u'\uFFFD'), std::u16string::npos);
    }
}

}  // namespace
}  // namespace dw
