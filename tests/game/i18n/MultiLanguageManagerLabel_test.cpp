/*
 * Covers the JSON table of label texts, in which a row has a key and one column per translated
 * language. init replaces the rows held so far, and getNewString picks the column from the current
 * type of MultiLanguageManager, so that manager is shared state which the tests set directly. A
 * language without a column reads US, and a key without a row comes back as itself. Both init
 * calls in SetUp are therefore needed before a lookup means anything.
 */
#include "Classes/i18n/MultiLanguageManagerLabel.h"

#include <gtest/gtest.h>

#include <string>

#include "Classes/i18n/MultiLanguageManager.h"
#include "I18nTestEnv.h"

namespace {

using i18ntest::I18nTest;

MultiLanguageManagerLabel* labels() {
    return MultiLanguageManagerLabel::getInstance();
}

class LabelTableTest : public I18nTest {
protected:
    void SetUp() override {
        I18nTest::SetUp();
        // The device language is "en" and the scratch settings hold no choice, so this leaves the
        // current type at English and lookups read the US column.
        MultiLanguageManager::getInstance()->init("data/language_support.json");
        labels()->init("data/language.json");
    }
    void TearDown() override {
        // Puts the shared type back to English, since the tests below set it to arbitrary values.
        MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::kEnglish);
        I18nTest::TearDown();
    }
};

TEST_F(LabelTableTest, EachLanguageTypeReadsItsColumn) {
    // Indexed by language type. Types without a column of their own expect "US", for example 3
    // (Italian) and 6 (Dutch), while 21 has TW apart from the CN of type 1.
    const char* expected[24] = {"US", "CN", "FR", "US", "DE", "ES", "US", "RU", "KR", "JP", "US", "PT",
                                "US", "US", "US", "US", "US", "US", "US", "US", "VN", "TW", "US", "IN"};
    for (int32_t type = 0; type < 24; ++type) {
        MultiLanguageManager::getInstance()->setCurLanguageType(type);
        EXPECT_EQ(labels()->getNewString("probe"), expected[type]) << type;
        EXPECT_STREQ(MultiLanguageManagerLabel::getColumnName(type), expected[type]) << type;
    }
    // Values just below, just above and far beyond the range 0 to 23 must fall back to US and not
    // index past the column names.
    for (int32_t outside : {-1, 24, 1000}) {
        MultiLanguageManager::getInstance()->setCurLanguageType(outside);
        EXPECT_EQ(labels()->getNewString("probe"), "US") << outside;
    }
}

TEST_F(LabelTableTest, RowsReadInFileOrderWithAllThirteenColumns) {
    ASSERT_EQ(labels()->getLabelCount(), 5);
    // Index 1 is the second row of the file, which shows that rows are neither sorted nor
    // regrouped while loading.
    const LanguageLabel& row = labels()->getLabels()[1];
    EXPECT_EQ(row.key, "please_Headphone");
    EXPECT_EQ(row.CN, "请戴上耳机");
    EXPECT_EQ(row.TW, "請戴上耳機");
    EXPECT_EQ(row.RU, "Наденьте наушники");

    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kKorean);
    EXPECT_EQ(labels()->getNewString("please_Headphone"), "헤드폰을 착용하세요");
}

TEST_F(LabelTableTest, FirstRowOfAKeyWinsAndKeysCompareExactly) {
    // The table has two rows for "twice" and a separate one for "Twice"; "TWICE" matches neither
    // and is returned as the key.
    EXPECT_EQ(labels()->getNewString("twice"), "first");
    EXPECT_EQ(labels()->getNewString("Twice"), "upper");
    EXPECT_EQ(labels()->getNewString("TWICE"), "TWICE");
    // The fallback to the key does not depend on the column, so it is tried with US, CN, KR and
    // TW.
    for (int32_t type : {0, 1, 8, 21}) {
        MultiLanguageManager::getInstance()->setCurLanguageType(type);
        EXPECT_EQ(labels()->getNewString("not in the table"), "not in the table") << type;
        EXPECT_EQ(labels()->getNewString(""), "") << type;
    }
}

// A missing or malformed table leaves it empty: every label shows its key.
TEST_F(LabelTableTest, UnusableTablesLeaveItEmpty) {
    std::string deep(300000, '[');
    std::string withNul = readFixture("base/data/language.json");
    // Overwrites one byte and keeps the length, so text that would be valid follows the NUL and
    // must not be accepted.
    withNul[withNul.size() / 3] = '\0';
    const std::string valid = readFixture("base/data/language.json");
    const std::pair<const char*, std::string> rows[] = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"object root", "{\"key\": \"probe\"}"},
        {"binary garbage", i18ntest::binaryGarbage()},
        {"NUL inside", withNul},
        {"unclosed deep nesting", deep},
        {"empty", ""},
        {"string root", "\"probe\""},
    };
    for (const auto& [what, bytes] : rows) {
        SCOPED_TRACE(what);
        // Loading the good table first makes the zero below meaningful: a failed init has to drop
        // the five old rows, not just add none.
        labels()->init("data/language.json");
        ASSERT_EQ(labels()->getLabelCount(), 5);
        writeFile("data/bad_labels.json", bytes);
        labels()->init("data/bad_labels.json");
        EXPECT_EQ(labels()->getLabelCount(), 0);
        EXPECT_EQ(labels()->getNewString("probe"), "probe");
    }
    labels()->init("data/no_such_table.json");
    EXPECT_EQ(labels()->getLabelCount(), 0);
}

TEST_F(LabelTableTest, RowsWithAMissingOrNonStringMemberAreSkipped) {
    // The one surviving row shows that a bad row costs only itself and does not reject the file.
    labels()->init(i18ntest::fixtureDir("malformed") + "wrong_types_labels.json");
    ASSERT_EQ(labels()->getLabelCount(), 1);
    EXPECT_EQ(labels()->getNewString("good"), "good");
    EXPECT_EQ(labels()->getNewString("no_ru"), "no_ru");
    EXPECT_EQ(labels()->getNewString("number_us"), "number_us");
}

TEST_F(LabelTableTest, TableStopsAtOneThousandRows) {
    std::string json = "[";
    for (int k = 0; k < 1200; ++k) {
        const std::string id = "k" + std::to_string(k);
        if (k > 0) json += ",";
        json += "{\"key\":\"" + id + "\"";
        // These twelve columns together with the key make up a full row. A row lacking one would
        // be skipped and spoil the count.
        for (const char* column : {"CN", "US", "PT", "VN", "IN", "KR", "JP", "TW", "FR", "DE", "ES", "RU"}) {
            const bool longCell = k == 0 && std::string(column) == "US";  // one absurdly long line
            json += std::string(",\"") + column + "\":\"" +
                    (longCell ? std::string(1 << 20, 'x') : id + column) + "\"";
        }
        json += "}";
    }
    json += "]";
    writeFile("data/big_labels.json", json);
    labels()->init("data/big_labels.json");
    // Of the 1200 rows, k0 to k999 are kept. So k999 still gives its US text, while k1000 is
    // unknown and comes back as the key.
    EXPECT_EQ(labels()->getLabelCount(), 1000);
    // The cell of 1,048,576 characters must arrive whole, not cut to a fixed buffer.
    EXPECT_EQ(labels()->getNewString("k0").size(), 1u << 20);
    EXPECT_EQ(labels()->getNewString("k999"), "k999US");
    EXPECT_EQ(labels()->getNewString("k1000"), "k1000");
}

}  // namespace
