// The write cycle's course: rows served one at a time in list order, on the rows as they are at
// each step; ticks that come while a cycle runs start nothing; Start and Stop while a cycle is
// still going.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/cyclecourse.h"

namespace dw {
namespace {

// The drive list as the window has it: one letter per row, upper case when ticked ("cDeF": D and
// F ticked).
struct Rows {
    std::string rows;
    int Count() const { return static_cast<int>(rows.size()); }
    char At(int row) const { return rows.at(static_cast<size_t>(row)); }
    bool Ticked(int row) const { return At(row) >= 'A' && At(row) <= 'Z'; }
    char Letter(int row) const { return static_cast<char>(At(row) & ~0x20); }
};

// Serves the next row the way the window does (the step goes to the worker and answers at once);
// returns the drive served, or '\0' when the cycle is over.
char ServeNext(CycleCourse& course, const Rows& list) {
    std::optional<int> row = course.NextRow(list.Count(), [&](int r) { return list.Ticked(r); });
    if (!row) return '\0';
    course.Serving(list.Letter(*row));
    course.Answered();
    return list.Letter(*row);
}

std::string ServeAll(CycleCourse& course, const Rows& list) {
    std::string served;
    for (char d = ServeNext(course, list); d; d = ServeNext(course, list)) served += d;
    return served;
}

TEST(CycleCourse, ServesTheTickedRowsInListOrderOnePerStep) {
    struct Case {
        const char* rows;
        const char* served;
    };
    for (const Case& c : {Case{"cDeFG", "DFG"}, Case{"CDE", "CDE"}, Case{"cde", ""}, Case{"", ""}}) {
        CycleCourse course;
        ASSERT_EQ(course.OnTick(), CycleCourse::Tick::Begin);
        course.Begin();
        EXPECT_TRUE(course.Running());
        EXPECT_EQ(ServeAll(course, Rows{c.rows}), c.served) << c.rows;
        EXPECT_FALSE(course.Running()) << c.rows << ": the cycle did not end after its last row";
    }
}

// Between two steps the rows may be rebuilt (a drive came or went) or ticked anew: the rest of the
// cycle sees the rows as they are then, by place.
TEST(CycleCourse, EachStepLooksAtTheRowsAsTheyAreNow) {
    CycleCourse course;
    course.Begin();
    EXPECT_EQ(ServeNext(course, Rows{"cDeF"}), 'D');
    // E ticked, G added at the end while D was written: both are served after D.
    EXPECT_EQ(ServeNext(course, Rows{"cDEFG"}), 'E');
    // Rebuilt with fewer rows: the places after the last one served are looked at.
    EXPECT_EQ(ServeNext(course, Rows{"CDE"}), '\0');
    EXPECT_FALSE(course.Running());

    course.Begin();
    EXPECT_EQ(ServeNext(course, Rows{"CdE"}), 'C');
    EXPECT_EQ(ServeNext(course, Rows{"cde"}), '\0') << "an unticked row was served";
}

TEST(CycleCourse, ATickWhileACycleRunsStartsNothingAndNamesTheBusyDrive) {
    CycleCourse course;
    course.Begin();
    const Rows list{"CDe"};
    std::optional<int> row = course.NextRow(list.Count(), [&](int r) { return list.Ticked(r); });
    ASSERT_EQ(row, 0);
    course.Serving('C');
    EXPECT_EQ(course.OnTick(), CycleCourse::Tick::SkippedBusy);
    EXPECT_EQ(course.BusyDrive(), 'C');
    EXPECT_EQ(course.OnTick(), CycleCourse::Tick::SkippedBusy) << "a hung drive skips every tick";

    // Answered, its error box open: the cycle waits for the user, no drive is busy.
    course.Answered();
    EXPECT_EQ(course.OnTick(), CycleCourse::Tick::Skipped);
    EXPECT_EQ(course.BusyDrive(), '\0');

    EXPECT_EQ(ServeNext(course, list), 'D');
    EXPECT_EQ(ServeNext(course, list), '\0');
    EXPECT_EQ(course.OnTick(), CycleCourse::Tick::Begin);
}

TEST(CycleCourse, StartWhileACycleOfTheRunBeforeIsGoingBeginsItsFirstCycleAfterThatOne) {
    const Rows list{"CD"};
    CycleCourse course;
    EXPECT_TRUE(course.Start()) << "nothing runs: the first cycle begins at once";
    course.Begin();
    EXPECT_EQ(ServeNext(course, list), 'C');
    // Stop, then Start again while D is still to come.
    course.Stop();
    EXPECT_FALSE(course.Start());
    EXPECT_FALSE(course.TakeWantedStart()) << "taken while the old cycle runs";
    EXPECT_EQ(ServeNext(course, list), 'D');
    EXPECT_EQ(ServeNext(course, list), '\0');
    EXPECT_TRUE(course.TakeWantedStart());
    EXPECT_FALSE(course.TakeWantedStart()) << "taken twice";

    // Start, then Stop again before the old cycle is over: no cycle follows it.
    course.Begin();
    EXPECT_EQ(ServeNext(course, list), 'C');
    EXPECT_FALSE(course.Start());
    course.Stop();
    EXPECT_EQ(ServeAll(course, list), "D");
    EXPECT_FALSE(course.TakeWantedStart());
}

}  // namespace
}  // namespace dw
