#include <gtest/gtest.h>

#include <string>

#include "Classes/data/GCCsvHelper.h"
#include "GameDataFixture.h"

namespace {

using datatest::GameDataTest;
using datatest::LogCapture;

using CsvLimits = GameDataTest;

TEST_F(CsvLimits, TheReaderReadsNoMoreThanAnyRealTableNeeds) {
    LogCapture log;
    GCCsvHelper csv;
    // A file over the size limit is not read at all.
    writable.write("big.csv", std::string(GCCsvHelper::kMaxFileBytes + 1, 'a'));
    EXPECT_FALSE(csv.openAndResolveFile(writable.file("big.csv").c_str()));
    EXPECT_EQ(csv.getRowCount(), 0);
    EXPECT_EQ(log.count("is larger than 2097152 bytes; not read"), 1);
    // At the limit it is.
    writable.write("edge.csv", std::string(GCCsvHelper::kMaxFileBytes, 'a'));
    EXPECT_TRUE(csv.openAndResolveFile(writable.file("edge.csv").c_str()));
    EXPECT_EQ(csv.getRowCount(), 1);

    // Rows past the row limit and fields past the field limit are dropped.
    std::string many;
    for (int i = 0; i < GCCsvHelper::kMaxRows + 3; ++i) many += "x\n";
    csv.parseText(many.data(), many.size(), "many");
    EXPECT_EQ(csv.getRowCount(), GCCsvHelper::kMaxRows);
    EXPECT_EQ(log.count("many: rows past 65536 not read"), 1);

    std::string wide;
    for (int i = 0; i < GCCsvHelper::kMaxFields + 10; ++i) wide += std::to_string(i) + ",";
    csv.parseText(wide.data(), wide.size(), "wide");
    ASSERT_EQ(csv.getRowCount(), 1);
    EXPECT_EQ(csv.rows[0].size(), static_cast<size_t>(GCCsvHelper::kMaxFields));
    EXPECT_STREQ(csv.getData(0, GCCsvHelper::kMaxFields - 1), "255");
    EXPECT_EQ(log.count("wide: fields past 256 of a row not read"), 1);
}

}  // namespace
