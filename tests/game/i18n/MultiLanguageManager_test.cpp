/*
 * Follows the language choice from start-up to a change made by the player. init reads the support
 * list, takes the type from the stored "game_lang" or else from the device, and loads a string
 * table. The type and the table can differ: a language missing from the list keeps its type but
 * gets the English texts. changeLanguage also stores the choice and posts "notify_language". The
 * string table, the settings and the engine caches are shared singletons, which is why tests reset
 * them before checking what a load brought in.
 */
#include "Classes/i18n/MultiLanguageManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "I18nTestEnv.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/storage/SettingsStore.h"

namespace {

using i18ntest::I18nTest;

MultiLanguageManager* manager() {
    return MultiLanguageManager::getInstance();
}

TEST(LanguageNames, ToStringAndParseFollowTheTypeTable) {
    struct Row {
        int32_t type;
        const char* name;
        bool parsed;  // parse(name) gives the type back
    };
    // The two directions are not inverses. Types 6, 10 and 13 have names that parse does not read,
    // and 16 to 19 are written as "english"; in both cases parsing the name gives 0.
    const Row rows[] = {
        {0, "english", true},     {1, "chinese", true},
        {2, "french", true},      {3, "italian", true},
        {4, "german", true},      {5, "spanish", true},
        {6, "dutch", false},      {7, "russian", true},
        {8, "korean", true},      {9, "japanese", true},
        {10, "hungarian", false}, {11, "portuguese", true},
        {12, "arabic", true},     {13, "norwegian", false},
        {14, "polish", true},     {15, "turkish", true},
        {16, "english", false},   {17, "english", false},
        {18, "english", false},   {19, "english", false},
        {20, "vietnamese", true}, {21, "chinese_tradition", true},
        {22, "thai", true},       {23, "indonesia", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MultiLanguageManager::toString(row.type), row.name) << row.type;
        const int32_t parsedBack = row.parsed ? row.type : 0;  // names parse cannot read give 0
        EXPECT_EQ(MultiLanguageManager::parse(row.name), parsedBack) << row.name;
    }
    for (int32_t outside : {-1, 24, 200, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(MultiLanguageManager::toString(outside), "english") << outside;
    }
    // Matching is exact: a trailing space is enough to turn "chinese" into an unknown name, which
    // gives 0.
    for (const char* unknown : {"", "English", "klingon", "chinese ", "zh"}) {
        EXPECT_EQ(MultiLanguageManager::parse(unknown), 0) << unknown;
    }
}

TEST(LanguageNames, DeviceCodesMapOnTheirFirstTwoLetters) {
    // Only the first two letters count, so "zh_TW" gives 1, simplified Chinese, and not 21, and
    // "nlx" is read as "nl". Unknown codes and codes shorter than two letters give 0.
    const std::pair<const char*, int32_t> rows[] = {
        {"en", 0},     {"zh", 1},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},  {"ru", 7},
        {"ko", 8},     {"ja", 9},  {"hu", 10}, {"pt", 11}, {"ar", 12}, {"nb", 13}, {"pl", 14}, {"tr", 15},
        {"uk", 16},    {"ro", 17}, {"bg", 18}, {"be", 19}, {"vi", 20}, {"th", 22}, {"id", 23}, {"zh_TW", 1},
        {"pt-BR", 11}, {"nlx", 6}, {"xx", 0},  {"sv", 0},  {"n", 0},   {"", 0},
    };
    for (const auto& [code, type] : rows)
        EXPECT_EQ(MultiLanguageManager::languageTypeFromCode(code), type) << code;

    engine::Device::setLanguageCode("nl_NL");
    EXPECT_EQ(MultiLanguageManager::getDeviceLanguageType(), 6);
    // These are plain tests without the fixture, so the global device code has to be put back by
    // hand.
    engine::Device::setLanguageCode("en");
}

class LanguageManagerTest : public I18nTest {};

TEST_F(LanguageManagerTest, FirstStartFollowsTheDeviceLanguageWithoutStoringIt) {
    struct Row {
        const char* code;
        int32_t type;
        const char* typeName;  // getCurLanguageString
        const char* hello;     // text of the loaded table
    };
    // The Dutch and French rows keep their own type and name while the text is English, because
    // the list offers neither. Swedish has no type at all and becomes English outright.
    const Row rows[] = {
        {"nl", 6, "dutch", "Hello"},  // not in the list: English table, though a Dutch file exists
        {"es", 5, "spanish", "Hola"}, {"ko", 8, "korean", "안녕하세요"}, {"zh", 1, "chinese", "你好"},
        {"fr", 2, "french", "Hello"}, {"sv", 0, "english", "Hello"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // Loads are laid over what is already there, so without a reset a load that failed could
        // pass with text from an earlier row.
        CSingleton<CStrinCfg>::getInstance()->reset();
        engine::Device::setLanguageCode(row.code);
        manager()->init("data/language_support.json");
        EXPECT_EQ(manager()->getCurLanguageType(), row.type);
        EXPECT_EQ(manager()->getCurLanguageString(), row.typeName);
        EXPECT_EQ(getLocalString("hello"), row.hello);
        // Nothing is stored by a mere start, so a later change of the device language still takes
        // effect.
        EXPECT_FALSE(engine::SettingsStore::getInstance()->hasKey("game_lang"));
    }
}

TEST_F(LanguageManagerTest, StoredChoiceWinsOverTheDevice) {
    // Type 5 is Spanish. The device is set to Korean so that the two sources disagree and the
    // winner is visible.
    engine::SettingsStore::getInstance()->setIntegerForKey("game_lang", 5);
    engine::Device::setLanguageCode("ko");
    manager()->init("data/language_support.json");
    EXPECT_EQ(manager()->getCurLanguageType(), 5);
    EXPECT_EQ(getLocalString("hello"), "Hola");
}

TEST_F(LanguageManagerTest, TraditionalChineseLoadsItsTableOnlyWhenListed) {
    // Type 21 is stored directly, since the device codes tested above lead to 1 for Chinese and
    // not to 21.
    engine::SettingsStore::getInstance()->setIntegerForKey("game_lang", 21);

    manager()->init("data/language_support_tw.json");
    EXPECT_EQ(manager()->getCurLanguageString(), "chinese_tradition");
    EXPECT_EQ(getLocalString("hello"), "您好（繁體）");

    // Clears the traditional Chinese entries, so the text checked below has to come from the
    // second init.
    CSingleton<CStrinCfg>::getInstance()->reset();
    manager()->init("data/language_support.json");
    // The stored type survives although this list does not offer it; only the table falls back to
    // English.
    EXPECT_EQ(manager()->getCurLanguageType(), 21);
    EXPECT_EQ(getLocalString("hello"), "Hello");
}

TEST_F(LanguageManagerTest, KeysMissingFromALanguageKeepTheChineseText) {
    engine::Device::setLanguageCode("es");
    manager()->init("data/language_support.json");
    EXPECT_EQ(getLocalString("hello"), "Hola");
    // The Spanish file lacks this key, so the Chinese entry underneath shows through.
    EXPECT_EQ(getLocalString("only_cn"), "只有中文");
    EXPECT_EQ(getLocalString("quote"), "\"引号\" & 符号");
    // A key that no loaded table defines is returned unchanged.
    EXPECT_EQ(getLocalString("never_defined"), "never_defined");
    EXPECT_EQ(getLocalString("only_en"), "only_en");  // the English file was never read

    // Reading the English file adds only_en to the table. The switch back to Spanish overwrites
    // the keys Spanish has and leaves that one in place, so the result of a lookup depends on
    // which languages were loaded before.
    manager()->changeLanguage(MultiLanguageManager::kEnglish);
    EXPECT_EQ(getLocalString("only_en"), "English only");
    manager()->changeLanguage(MultiLanguageManager::kSpanish);
    EXPECT_EQ(getLocalString("only_en"), "English only");  // entries are never dropped
}

TEST_F(LanguageManagerTest, SupportListKeepsFileOrderAndNamesUnknownLanguagesEnglish) {
    manager()->init("data/language_support.json");
    const std::vector<LanguageDisplayName>& list = manager()->getDisplayNameList();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(manager()->getSupportLanguageCount(), 6);
    // The last entry has a type name that parse does not know. It is kept with its display name
    // but counts as type 0, so English appears twice.
    const std::pair<int32_t, const char*> expected[] = {
        {0, "English"}, {1, "简体中文"},    {5, "Español"},
        {8, "한국어"},  {20, "Tiếng Việt"}, {0, "tlhIngan Hol"},
    };
    for (size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].languageType, expected[k].first) << k;
        EXPECT_EQ(list[k].displayName, expected[k].second) << k;
        EXPECT_TRUE(list[k].supported) << k;
    }
    EXPECT_TRUE(manager()->isLanguageSupport(5));
    EXPECT_FALSE(manager()->isLanguageSupport(2));
    EXPECT_EQ(manager()->getLanguageFont(), "fonts/arial.ttf");

    manager()->init("data/language_support.json");  // a second init replaces the list
    EXPECT_EQ(manager()->getDisplayNameList().size(), 6u);

    // The count is clamped to the range from 0 to the list size: 100 becomes 6 and -3 becomes 0.
    manager()->setSupportLanguageCount(100);
    EXPECT_EQ(manager()->getSupportLanguageCount(), 6);
    manager()->setSupportLanguageCount(-3);
    EXPECT_EQ(manager()->getSupportLanguageCount(), 0);
}

TEST_F(LanguageManagerTest, ChangeLanguageStoresTheChoiceAndReloadsEvenTheCurrentOne) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // Counts the notices, and its address doubles as the observer's identity for the removal at
    // the end.
    int posts = 0;
    std::string textSeen;
    center->addObserver(
        &posts,
        [&](engine::Ref* object) {
            EXPECT_EQ(object, nullptr);
            ++posts;
            textSeen = getLocalString("hello");  // the new table is in place when the notice goes out
        },
        "notify_language");

    manager()->init("data/language_support.json");
    // The first load is silent; labels created later look up their text themselves.
    EXPECT_EQ(posts, 0);
    manager()->changeLanguage(MultiLanguageManager::kSpanish);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(textSeen, "Hola");
    // The default of -1 is no language type, so a missing key could not pass for a stored choice.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("game_lang", -1), 5);
    EXPECT_EQ(getLocalString("hello"), "Hola");

    // The scratch copy shadows the fixture file. The changed text can only appear if choosing the
    // current language again really rereads the file.
    writeFile("language/spanish/strMap.xml",
              "<string><item key=\"hello\" value=\"Hola de nuevo\"/></string>");
    manager()->changeLanguage(MultiLanguageManager::kSpanish);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(textSeen, "Hola de nuevo");

    // With false the type and the table change, but no notice goes out. The stored choice also
    // stays at 5 while the current type is 8, so a restart would bring Spanish back.
    manager()->loadLanguage(MultiLanguageManager::kKorean, false);
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(manager()->getCurLanguageType(), 8);
    EXPECT_EQ(getLocalString("hello"), "안녕하세요");
    EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("game_lang", -1), 5);
    // The callback refers to local variables and must not outlive this function in the shared
    // centre.
    center->removeAllObservers(&posts);
}

// Support lists that are not a usable JSON array: the list stays empty, so
// every language counts as unsupported and the English table is loaded.
TEST_F(LanguageManagerTest, UnusableSupportListsLeaveTheListEmpty) {
    std::string deep(200000, '[');
    // The brackets balance, so this is correct JSON that has to be refused for its depth alone.
    deep += std::string(200000, ']');
    std::string withNul = readFixture("base/data/language_support.json");
    withNul.insert(withNul.size() / 2, 1, '\0');
    // The explicit length of 3 keeps the leading NUL. A reader that stopped at the NUL would see a
    // complete list and wrongly accept the file.
    std::string nulTail = readFixture("base/data/language_support.json") + std::string("\0[]", 3);
    const std::pair<const char*, std::string> rows[] = {
        {"truncated", readFixture("malformed/truncated_support.json")},
        {"object root", readFixture("malformed/object_root.json")},
        {"binary garbage", i18ntest::binaryGarbage()},
        {"NUL inside", withNul},
        {"NUL after the document", nulTail},
        {"deep nesting", deep},
        {"empty", ""},
        {"number root", "42"},
    };
    // A Spanish device makes the split visible: the type is 5, but with an empty list the text has
    // to be the English "Hello" and not "Hola".
    engine::Device::setLanguageCode("es");
    for (const auto& [what, bytes] : rows) {
        SCOPED_TRACE(what);
        // Starts from the Chinese text again, so "Hello" proves that this round loaded the English
        // table.
        CSingleton<CStrinCfg>::getInstance()->reset();
        writeFile("data/bad_support.json", bytes);
        manager()->init("data/bad_support.json");
        EXPECT_TRUE(manager()->getDisplayNameList().empty());
        EXPECT_EQ(manager()->getSupportLanguageCount(), 0);
        EXPECT_EQ(manager()->getCurLanguageType(), 5);
        EXPECT_EQ(getLocalString("hello"), "Hello");
    }

    CSingleton<CStrinCfg>::getInstance()->reset();
    // A missing file must also clear the list, just as an unreadable one does.
    manager()->init("data/no_such_file.json");
    EXPECT_TRUE(manager()->getDisplayNameList().empty());
    EXPECT_EQ(getLocalString("hello"), "Hello");
}

TEST_F(LanguageManagerTest, EntriesWithoutStringTypeAndNameAreSkipped) {
    // The full path of the fixture is passed, because the search paths cover only the base
    // directory.
    manager()->init(i18ntest::fixtureDir("malformed") + "wrong_types_support.json");
    const std::vector<LanguageDisplayName>& list = manager()->getDisplayNameList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].languageType, 5);
    EXPECT_EQ(list[0].displayName, "Español");
    EXPECT_EQ(list[1].languageType, 0);
    // Korean is not offered, which shows that a skipped entry leaves no trace in the support
    // check.
    EXPECT_FALSE(manager()->isLanguageSupport(8));
}

TEST_F(LanguageManagerTest, LongListsStopAtTwoHundredAndLongNamesSurvive) {
    const std::string longName(2 * 1024 * 1024, 'n');
    std::string json = "[{\"type\": \"spanish\", \"name\": \"" + longName + "\"}";
    // Together with the long first entry this makes 250 entries, with the one named "K" plus k at
    // index k.
    for (int k = 1; k < 250; ++k) json += ",{\"type\": \"korean\", \"name\": \"K" + std::to_string(k) + "\"}";
    json += "]";
    writeFile("data/long_support.json", json);
    manager()->init("data/long_support.json");
    // Only indices 0 to 199 are kept, so the last name is K199, and the count follows the
    // shortened list and not the 250 in the file.
    ASSERT_EQ(manager()->getDisplayNameList().size(), 200u);
    EXPECT_EQ(manager()->getSupportLanguageCount(), 200);
    EXPECT_EQ(manager()->getDisplayNameList()[0].displayName, longName);
    EXPECT_EQ(manager()->getDisplayNameList()[199].displayName, "K199");
}

TEST_F(LanguageManagerTest, SharedAtlasFramesAreLoadedAndRefreshedOnEveryLanguageLoad) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Emptying both caches first means that the frames found below were loaded by init and not by
    // an earlier test.
    frames->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();

    manager()->init("data/language_support.json");
    EXPECT_NE(frames->getSpriteFrameByName("lang_title.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("lang_button.png"), nullptr);

    frames->removeSpriteFrameByName("lang_title.png");
    // Checks the precondition: if the frame were still cached, the lookup after the language
    // change would prove nothing.
    ASSERT_EQ(frames->getSpriteFrameByName("lang_title.png"), nullptr);
    manager()->changeLanguage(MultiLanguageManager::kKorean);
    EXPECT_NE(frames->getSpriteFrameByName("lang_title.png"), nullptr);

    // Leaves the shared caches empty for whatever test runs next.
    frames->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
}

}  // namespace
