// The packaged language tables load and agree with each other.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "I18nTestEnv.h"
#include "engine/assets/FileUtils.h"

namespace {

// Runs the loaders on the packaged resources in place of the fixtures. The scratch directory and
// its empty settings store come from the base fixture, so language changes made here do not touch
// real settings.
class ShippedTablesTest : public i18ntest::I18nTest {
protected:
    void SetUp() override {
        I18nTest::SetUp();
        // Has to follow the base set-up, which points the search paths at the fixtures.
        engine::FileUtils::getInstance()->setSearchPaths({std::string(RB_SOURCE_DIR) + "/Resources/"});
        // The base set-up already reset the table, but against the fixture files; this repeats it
        // with the packaged ones.
        CSingleton<CStrinCfg>::getInstance()->reset();
    }
    void TearDown() override {
        MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::kEnglish);
        I18nTest::TearDown();
    }
};

TEST_F(ShippedTablesTest, EveryListedLanguageHasItsTablesAndLabels) {
    MultiLanguageManager* manager = MultiLanguageManager::getInstance();
    manager->init("data/language_support.json");
    MultiLanguageManagerLabel* labels = MultiLanguageManagerLabel::getInstance();
    labels->init("data/language.json");

    // An empty list would let the loop below pass without checking a single entry.
    ASSERT_GT(manager->getSupportLanguageCount(), 1);
    ASSERT_GT(labels->getLabelCount(), 0);
    EXPECT_TRUE(manager->isLanguageSupport(MultiLanguageManager::kEnglish));
    EXPECT_TRUE(manager->isLanguageSupport(MultiLanguageManager::kChinese));

    std::set<int32_t> seen;
    for (const LanguageDisplayName& entry : manager->getDisplayNameList()) {
        SCOPED_TRACE(entry.displayName);
        EXPECT_FALSE(entry.displayName.empty());
        // An unknown name would parse to English and show up as a second entry.
        EXPECT_TRUE(seen.insert(entry.languageType).second) << "listed twice";
        const std::string name = MultiLanguageManager::toString(entry.languageType);
        CStrinCfg::setStringFile("language/" + name + "/strMap.xml");
        // loadString is called directly because its result tells whether this language's own file
        // was readable; going through the manager would not show that.
        EXPECT_TRUE(CSingleton<CStrinCfg>::getInstance()->loadString()) << name;

        manager->changeLanguage(entry.languageType);
        EXPECT_FALSE(labels->getNewString("please_Headphone").empty());
    }
    manager->changeLanguage(MultiLanguageManager::kKorean);
    // An untranslated label comes back as its key, so a difference from the key means that the row
    // exists.
    EXPECT_NE(labels->getNewString("please_Headphone"), "please_Headphone");
    manager->changeLanguage(MultiLanguageManager::kEnglish);
    EXPECT_NE(getLocalString("please_Headphone"), "please_Headphone");
}

}  // namespace
