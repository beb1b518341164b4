/*
 * Checks the limits that chart loading puts on note rows. Each test writes a CSV chart into the
 * writable folder, loads it through GameData by its name, and compares the surviving
 * BlockAttribute records and the log with what the limits allow. A refused row costs only itself:
 * its neighbours must still load, and the log must give the row number and the reason. Row numbers
 * start at 1 after the header line.
 */
#include "Classes/data/ChartReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameDataFixture.h"

namespace {

using datatest::GameDataTest;
using datatest::LogCapture;

class ChartBounds : public GameDataTest {
protected:
    std::string searchFolder() const override { return "charts"; }
};

// One note row in the chart column order: id, time ms, x, type, sound, other, bpm, speed.
std::string row(const std::string& time, const std::string& x, const std::string& type,
                const std::string& other, const std::string& bpm = "120", const std::string& speed = "1") {
    return "1," + time + "," + x + "," + type + ",c1," + other + "," + bpm + "," + speed + "\n";
}

TEST_F(ChartBounds, ARowAskingBeyondTheLimitsIsRefusedAndTheRestPlays) {
    // Some limits are pinned from both sides: type 64 is kept and 65 refused, and a type-3 row is
    // kept with other 62 and refused with 63. The time 86400001 is one millisecond past 24 * 3600
    // * 1000.
    const struct {
        const char* name;
        std::string row;
        const char* reason;  // null: kept
    } cases[] = {
        {"a long block of type 100000", row("1000", "256", "100000", "0"), "type code out of range"},
        {"a long block of type 1e8", row("1000", "256", "1e8", "0"), "type code out of range"},
        {"a type that is infinite as a float", row("1000", "256", "3.5e38", "0"), "type code out of range"},
        {"the largest long block", row("1000", "256", "64", "0"), nullptr},
        {"one more", row("1000", "256", "65", "0"), "type code out of range"},
        {"a type-3 block of other 62", row("1000", "256", "3", "62"), nullptr},
        {"a type-3 block of other 63", row("1000", "256", "3", "63"), "long block too long"},
        {"an other value of 1e30", row("1000", "256", "1", "1e30"), "other value out of range"},
        {"a negative time", row("-1", "256", "1", "0"), "time out of range"},
        {"a time past a day", row("86400001", "256", "1", "0"), "time out of range"},
        {"a position of 1e20", row("1000", "1e20", "1", "0"), "position out of range"},
        {"a bpm of 1e300", row("1000", "256", "1", "0", "1e300"), "bpm out of range"},
        {"a speed of 1e30", row("1000", "256", "1", "0", "120", "1e30"), "speed out of range"},
        {"a speed of -5", row("1000", "256", "1", "0", "120", "-5"), nullptr},
        {"a background cue", row("1000", "256", "5", "-1"), nullptr},
    };
    // A new chart name for each case keeps notes cached under an earlier name from answering.
    int id = 400;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::string name = std::to_string(id++);
        writable.write("song/" + name + ".csv",
                       "h\n" + row("500", "0", "1", "0") + c.row + row("2000", "512", "2", "0"));
        const std::vector<BlockAttribute*> notes = start()->getBlockAttributeMap(name);
        // The rows at 500 and 2000 ms are valid in each case, so a refused row leaves 2 notes and
        // a kept one 3. ASSERT stops here because front() and back() need a non-empty list.
        ASSERT_EQ(notes.size(), c.reason ? 2u : 3u);
        EXPECT_FLOAT_EQ(notes.front()->getBlockNewTime(), 0.5f);
        EXPECT_FLOAT_EQ(notes.back()->getBlockNewTime(), 2.0f);
        if (c.reason) {
            EXPECT_EQ(log.count("Chart " + name + ": row 2 refused: " + c.reason), 1);
        } else {
            EXPECT_EQ(log.count("refused"), 0);
        }
    }
}

TEST_F(ChartBounds, RowsPastTheNoteLimitAreRefusedWithOneLogLine) {
    LogCapture log;
    std::string text = "h\n";
    const int rows = ChartReader::kMaxNotes + 5;
    // Row i, counted from 0, starts at i ms, so the time of the last note shows which rows were
    // kept: with 50000 kept it is i = 49999, read as 49.999 s.
    for (int i = 0; i < rows; ++i) text += "1," + std::to_string(i) + ",0,1,,0,0,1\n";
    writable.write("song/500.csv", text);
    const std::vector<BlockAttribute*> notes = start()->getBlockAttributeMap("500");
    ASSERT_EQ(notes.size(), static_cast<size_t>(ChartReader::kMaxNotes));
    EXPECT_FLOAT_EQ(notes.back()->getBlockNewTime(), (ChartReader::kMaxNotes - 1) / 1000.0f);
    EXPECT_EQ(log.count("Chart 500: rows 50001 to 50005 refused: more than 50000 notes"), 1);
}

}  // namespace
