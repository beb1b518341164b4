/*
 * Runs whole file texts through isChartText, which must accept a header followed by well-formed
 * note rows and refuse everything else, giving a reason exactly when it refuses.
 */
#include "Classes/net/ChartFileCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kHeader = "id,time,posX,type,sound,other,bpm,speed\n";

TEST(ChartFileCheckTest, TakesChartsAndRefusesWhatIsNotOne) {
    // The second accepted text shows what is tolerated: CRLF line ends, a blank line, rows of only
    // five fields, a fractional time and type, and a time that falls from 2500 to 1000.5. The
    // binary text needs its explicit length, 16 characters and 3 zero bytes, because a plain
    // literal would end at the first zero.
    const struct {
        std::string text;
        bool chart;
    } cases[] = {
        {std::string(kHeader) + "1,2500,256,1,d1,0,96,1\n2,3750,178,5,,0,96,1\n", true},
        {std::string(kHeader) + "1,2500,256,1\r\n\r\n2,1000.5,0,2.5,c1\r\n", true},
        {std::string(kHeader), false},                                               // no notes
        {"", false},                                                                 // empty
        {"<html><body>404 Not Found</body></html>", false},                          // an error page
        {std::string(kHeader) + "1,abc,256,1,d1\n", false},                          // no time
        {std::string(kHeader) + "1,-5,256,1,d1\n", false},                           // time before the start
        {std::string(kHeader) + "1,2500,,1,d1\n", false},                            // no position
        {std::string(kHeader) + "1,2500,256,1e999,d1\n", false},                     // type out of range
        {std::string(kHeader) + "1,2500,256\n", false},                              // too few fields
        {std::string(kHeader) + "1,2500,256,1,d1\n2,26", false},                     // cut short
        {std::string(kHeader) + std::string("1,2500,256,1,d1\n\0\0\0", 19), false},  // binary
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_EQ(ChartFileCheck::isChartText(c.text, &reason), c.chart) << c.text;
        // A fresh string for each text keeps an earlier reason from showing up here.
        EXPECT_EQ(reason.empty(), c.chart) << c.text;
    }
}

}  // namespace
