// The drive list's write times: what counts as a drive woken up, and the texts and looks of the
// Last Write column, its tooltip and the status bar.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// One step of a run of drive D: a Start, or a write in a cycle that took so long (nullopt: it
// failed).
struct Step {
    bool start = false;
    unsigned long long cycle = 0;
    std::optional<long long> micros{};
    bool wokeUp = false;  // expected
};
Step Start() { return Step{.start = true}; }
Step Write(unsigned long long cycle, std::optional<long long> micros, bool wokeUp = false) {
    return Step{.cycle = cycle, .micros = micros, .wokeUp = wokeUp};
}

struct WakeCase {
    const char* name;
    std::vector<Step> steps;
    int wakeUps;  // after the last step
};

TEST(WriteTimes, AWriteOfASecondOrMoreWakesTheDriveOnlyAfterASuccessfulWriteInTheCycleBefore) {
    const WakeCase cases[] = {
        {"first write after Start never counts", {Start(), Write(1, kSlow)}, 0},
        {"slow after a write in the cycle before", {Start(), Write(1, 5 * kMs), Write(2, kSlow, true)}, 1},
        {"exactly one second counts", {Start(), Write(1, 5 * kMs), Write(2, 1000 * kMs, true)}, 1},
        {"just under one second does not", {Start(), Write(1, 5 * kMs), Write(2, 999'999)}, 0},
        {"every slow write in a row counts",
         {Start(), Write(1, kSlow), Write(2, kSlow, true), Write(3, kSlow, true)}, 2},
        {"a cycle without the drive (unticked) breaks the chain",
         {Start(), Write(1, 5 * kMs), Write(3, kSlow), Write(4, kSlow, true)}, 1},
        {"a failed write breaks the chain",
         {Start(), Write(1, 5 * kMs), Write(2, std::nullopt), Write(3, kSlow), Write(4, kSlow, true)}, 1},
        {"a failed write never counts, however long", {Start(), Write(1, 5 * kMs), Write(2, std::nullopt)}, 0},
        {"Start forgets the cycle before and the count",
         {Start(), Write(1, 5 * kMs), Write(2, kSlow, true), Start(), Write(3, kSlow), Write(4, kSlow, true)}, 1},
        // A cycle served inside an older one (a modal error box was open past the interval) ends
        // first; the older one's late write does not move the drive's memory back.
        {"a late write of an older cycle", {Start(), Write(1, 5 * kMs), Write(2, 5 * kMs), Write(1, 5 * kMs),
                                            Write(3, kSlow, true)}, 1},
    };
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTimes times;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            if (s.start) {
                times.Restart();
                continue;
            }
            EXPECT_EQ(times.Record('D', s.cycle, s.micros, "12:00:00"), s.wokeUp) << "step " << i;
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
    WriteTime fast{.micros = 12'000};
    WriteTime woke{.micros = 2'400'000, .wokeUp = true};
    WriteTime failed{.failed = true};
    EXPECT_EQ(WriteTimeCell(nullptr, ".", English), "");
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

    WriteTime time{.micros = 2'400'000, .wokeUp = true, .clock = "14:03:22", .wakeUps = 3};
    EXPECT_EQ(WriteTimeTip(&time, English), "Last write: 14:03:22\r\nWake-ups since Start: 3");
    EXPECT_EQ(WriteTimeTip(&time, Language({{"Last write: %s", "Letzter Schreibvorgang: %s"},
                                            {"Wake-ups since Start: %s", "Aufweckvorgänge seit Start: %s"}})),
              "Letzter Schreibvorgang: 14:03:22\r\nAufweckvorgänge seit Start: 3");
    EXPECT_EQ(WriteTimeTip(nullptr, English), "");
}

TEST(WriteTimeLooks, GreyedWhileNotServedWarningWhenWokenUp) {
    WriteTime fast{.micros = 12'000}, woke{.micros = 2'400'000, .wokeUp = true}, failed{.failed = true};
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

}  // namespace
}  // namespace dw
