#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/inifile.h"
#include "engine/driverows.h"
#include "engine/storedticks.h"

namespace dw {
namespace {

std::vector<DriveRow> Rows(const std::string& letters, const std::string& ticked = "") {
    std::vector<ReadyDrive> drives;
    for (char c : letters) drives.push_back({c, ""});
    return BuildRows(drives, ticked, "QUARVEL");
}

std::vector<std::string> Paths(const std::vector<DriveRow>& rows) {
    std::vector<std::string> paths;
    for (const auto& row : rows) paths.push_back(row.path);
    return paths;
}

TEST(StoredTicks, TicksStoredLettersExactlyAndNeverUnticks) {
    struct Case {
        const char* stored;       // key Drive
        const char* tickedBefore;
        const char* tickedAfter;
    };
    const Case cases[] = {
        {"CE", "", "CE"},
        {"EC", "", "CE"},          // list order, whatever the stored order
        {"", "D", "D"},            // empty key unticks nothing
        {"C", "DE", "CDE"},        // only ever ticks
        {"ce", "", ""},            // lower case matches no drive
        {"cE", "", "E"},
        {"XYZ", "", ""},           // drives that are not there
        {"C;D", "", "CD"},
    };
    for (const Case& c : cases) {
        IniStore ini;
        ini.WriteString("Settings", "Drive", c.stored);
        auto rows = Rows("CDE", c.tickedBefore);
        ApplyStoredTicks(rows, ini);
        EXPECT_EQ(TickedLetters(rows), c.tickedAfter) << "stored \"" << c.stored << "\", before \"" << c.tickedBefore << '"';
    }
    auto rows = Rows("CDE", "D");
    ApplyStoredTicks(rows, IniStore());
    EXPECT_EQ(TickedLetters(rows), "D");
}

TEST(StoredTicks, FileLocationsApplyPerLetter) {
    const IniStore ini = IniStore::Parse(
        "[Settings]\r\nDrive=\r\nC=C:\\not\\a\\location.txt\r\n\r\n"
        "[FileLocations]\r\nD=E:\\elsewhere\\d.txt\r\nf=F:\\lower key.txt\r\nZ=Z:\\absent.txt\r\nE=\r\n\r\n");
    auto rows = Rows("CDEF");
    ApplyStoredTicks(rows, ini);
    EXPECT_EQ(Paths(rows), (std::vector<std::string>{
                               "C:\\QUARVEL\\Drivewake.txt",  // a key of [Settings] is not a location
                               "E:\\elsewhere\\d.txt",        // may point to another drive
                               "",                            // stored empty: taken as stored
                               "F:\\lower key.txt",           // key names ignore case
                           }));
    EXPECT_EQ(TickedLetters(rows), "");

    // Applied again after a refresh, a drive that came back gets its location once more.
    rows = Rows("D");
    ApplyStoredTicks(rows, ini);
    EXPECT_EQ(Paths(rows), std::vector<std::string>{"E:\\elsewhere\\d.txt"});
}

}  // namespace
}  // namespace dw
