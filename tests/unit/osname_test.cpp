/*
 * Pins down how Windows version facts become text. Major, minor and build numbers plus a
 * workstation flag go into OSVersionFacts; WindowsProductName turns them into a marketing name,
 * and FormatOSDescription puts such a name into a line with version, build and bitness.
 */
#include <gtest/gtest.h>

#include <string>

#include "online/osname.h"

namespace dw {
namespace {

TEST(OSDescription, MarketingNameFromTheTrueNumbers) {
    struct Case {
        unsigned major, minor, build;
        bool workstation;
        const char* name;
    };
    // Builds 22000 and 21999 stand on either side of the point where a 10.0 workstation turns from
    // Windows 10 into Windows 11. Elsewhere the flag decides: 6.1.7601 is Windows 7 with it and
    // Windows Server 2008 R2 without. Major 11 has no known name and falls back to plain
    // "Windows".
    const Case cases[] = {
        {10, 0, 26100, true, "Windows 11"},        {10, 0, 22000, true, "Windows 11"},
        {10, 0, 21999, true, "Windows 10"},        {10, 0, 10240, true, "Windows 10"},
        {10, 0, 26100, false, "Windows Server 2025"}, {10, 0, 20348, false, "Windows Server 2022"},
        {10, 0, 17763, false, "Windows Server 2019"}, {10, 0, 14393, false, "Windows Server 2016"},
        {6, 3, 9600, true, "Windows 8.1"},         {6, 3, 9600, false, "Windows Server 2012 R2"},
        {6, 2, 9200, true, "Windows 8"},           {6, 2, 9200, false, "Windows Server 2012"},
        {6, 1, 7601, true, "Windows 7"},           {6, 1, 7601, false, "Windows Server 2008 R2"},
        {6, 0, 6002, true, "Windows Vista"},       {6, 0, 6002, false, "Windows Server 2008"},
        {5, 2, 3790, true, "Windows XP"},          {5, 2, 3790, false, "Windows Server 2003"},
        {5, 1, 2600, true, "Windows XP"},          {5, 0, 2195, true, "Windows 2000"},
        {11, 0, 30000, true, "Windows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor) + "." + std::to_string(c.build));
        OSVersionFacts facts;
        facts.major = c.major;
        facts.minor = c.minor;
        facts.build = c.build;
        facts.workstation = c.workstation;
        EXPECT_EQ(WindowsProductName(facts), c.name);
    }
}

TEST(OSDescription, BothForms) {
    OSVersionFacts facts;
    facts.major = 10;
    facts.build = 22631;
    facts.is64Bit = true;
    EXPECT_EQ(FormatOSDescription(facts), "Windows 11 (Version 10.0, Build 22631, 64-bit Edition)");
    // Resetting drops is64Bit, so this form must read 32-bit. Neither half sets workstation, so
    // its default has to be true for 6.1 to name Windows 7.
    facts = {};
    facts.major = 6;
    facts.minor = 1;
    facts.build = 7601;
    facts.servicePack = 1;
    EXPECT_EQ(FormatOSDescription(facts), "Windows 7 Service Pack 1 (Version 6.1, Build 7601, 32-bit Edition)");
}

}  // namespace
}  // namespace dw
