/*
 * Exercises loading XML string tables into the shared CStrinCfg, where a later file is laid over
 * the entries already held and a file that cannot be parsed leaves them alone. The base fixture
 * resets the singleton before each test, so each one starts from the three Chinese entries.
 * loadSpanish writes its bytes into the scratch directory, names that file with setStringFile and
 * then calls loadString, which reads whichever file was named last.
 */
#include "Classes/i18n/CStrinCfg.h"

#include <gtest/gtest.h>

#include <string>

#include "I18nTestEnv.h"

namespace {

using i18ntest::I18nTest;

class StringTableTest : public I18nTest {
protected:
    CStrinCfg* table() { return CSingleton<CStrinCfg>::getInstance(); }

    // Loads `bytes` as the Spanish table over the Chinese one of the first
    // creation.
    bool loadSpanish(const std::string& bytes) {
        writeFile("language/spanish/strMap.xml", bytes);
        CStrinCfg::setStringFile("language/spanish/strMap.xml");
        return table()->loadString();
    }
};

TEST_F(StringTableTest, FirstCreationHoldsTheChineseTable) {
    EXPECT_EQ(CStrinCfg::getStringFile(), "language/chinese/strMap.xml");
    EXPECT_EQ((*table())["hello"], "你好");
    EXPECT_EQ(table()->size(), 3u);
}

// Files that are not a well-formed string table change nothing.
TEST_F(StringTableTest, MalformedFilesLeaveTheTableAsItWas) {
    std::string deep;
    for (int k = 0; k < 5000; ++k) deep += "<string>";
    deep += "<item key=\"hello\" value=\"deep\"/>";
    for (int k = 0; k < 5000; ++k) deep += "</string>";
    const std::string good = "<string><item key=\"hello\" value=\"NUL\"/></string>";
    std::string withNul = good;
    // Offset 10 falls between the "i" and "t" of "item", so the text is well formed except for
    // this one byte.
    withNul.insert(10, 1, '\0');
    // The contents that do hold an item give "hello" a new value, "deep" or "NUL", so a partial
    // load would show up in the checks below. The NUL tail needs an explicit length because a C
    // string would end at its first byte.
    const std::pair<const char*, std::string> rows[] = {
        {"truncated", readFixture("malformed/truncated.xml")},
        {"wrong root", readFixture("malformed/wrong_root.xml")},
        {"binary garbage", i18ntest::binaryGarbage()},
        {"NUL inside", withNul},
        {"NUL after the document", good + std::string("\0<x>", 4)},
        {"deep nesting", deep},
        {"empty", ""},
        {"plain text", "hello = Hola\n"},
    };
    for (const auto& [what, bytes] : rows) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(loadSpanish(bytes));
        EXPECT_EQ((*table())["hello"], "你好");
        EXPECT_EQ(table()->size(), 3u);
    }

    CStrinCfg::setStringFile("language/none/strMap.xml");
    EXPECT_FALSE(table()->loadString());
    EXPECT_EQ((*table())["hello"], "你好");
}

TEST_F(StringTableTest, ItemsWithoutKeyOrValueAreSkipped) {
    // Skipping an item does not fail the load: the result is true and the good entry only_es is
    // merged in.
    EXPECT_TRUE(loadSpanish(readFixture("malformed/missing_attrs.xml")));
    EXPECT_EQ((*table())["hello"], "你好");
    EXPECT_EQ((*table())["only_cn"], "只有中文");
    EXPECT_EQ((*table())["only_es"], "Solo español");
    EXPECT_FALSE(table()->hasKey("no key"));
}

TEST_F(StringTableTest, LongValuesAndEmptyValuesLoad) {
    const std::string longValue(4 * 1024 * 1024, 'v');
    EXPECT_TRUE(loadSpanish("<string><item key=\"hello\" value=\"" + longValue +
                            "\"/><item key=\"only_cn\" value=\"\"/></string>"));
    EXPECT_EQ((*table())["hello"], longValue);
    EXPECT_EQ((*table())["only_cn"], "");
    // An entry with an empty value is still found, so the lookup does not fall back to returning
    // the key.
    EXPECT_EQ(getLocalString("only_cn"), "");
}

}  // namespace
