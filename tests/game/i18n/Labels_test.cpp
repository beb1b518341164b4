/*
 * Runs the two kinds of label against the fixture tables: one holds a table key and looks its text
 * up again on each "notify_language" post, the other shows its string as given. changeLanguage
 * switches the current type and posts the notice, which a translated label receives as an observer
 * until it is destroyed. Both managers must be initialised before a label is created, because the
 * font and the text come from them. Labels start in the autorelease pool, so the tests hold them
 * in RefPtr and clear the pool to control when they die.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Classes/i18n/MultiLangLabelTTF.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "Classes/i18n/MultiLanguageManagerLabel.h"
#include "Classes/i18n/MySelfLabelTTF.h"
#include "I18nTestEnv.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/NotificationCenter.h"

namespace {

using engine::RefPtr;
using engine::TextHAlignment;
using engine::TextVAlignment;

class LabelsTest : public i18ntest::I18nTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it prepares the scratch directory that the font link
        // below goes into.
        I18nTest::SetUp();
        // The language font, the content pack's own.
        std::filesystem::create_directories(scratch_.file("fonts"));
        // The writable directory is searched before the fixtures, so "fonts/arial.ttf" resolves to
        // this link without copying the font into the test data.
        std::filesystem::create_symlink(std::string(RB_SOURCE_DIR) + "/Resources/fonts/arial.ttf",
                                        scratch_.file("fonts/arial.ttf"));
        MultiLanguageManager::getInstance()->init("data/language_support.json");
        MultiLanguageManagerLabel::getInstance()->init("data/language.json");
    }
    void TearDown() override {
        // Labels still owned by the pool are released here, while the scratch directory is still
        // in use.
        engine::AutoreleasePool::getInstance()->clear();
        // The manager is a singleton, so the type a test leaves behind would otherwise carry over
        // into the next one.
        MultiLanguageManager::getInstance()->setCurLanguageType(MultiLanguageManager::kEnglish);
        I18nTest::TearDown();
    }
};

TEST_F(LabelsTest, TranslatedLabelFollowsLanguageChangesFixedLabelKeepsItsText) {
    RefPtr<MultiLangLabelTTF> translated(MultiLangLabelTTF::create(
        "please_Headphone", 27, engine::Size(120, 0), TextHAlignment::CENTER, TextVAlignment::CENTER));
    // The text is a real table key on purpose: the fixed label must show it literally and not look
    // it up.
    RefPtr<MySelfLabelTTF> fixed(MySelfLabelTTF::create("please_Headphone", 28, engine::Size::ZERO,
                                                        TextHAlignment::LEFT, TextVAlignment::TOP));
    RefPtr<MultiLangLabelTTF> unknown(MultiLangLabelTTF::create("no such key", 20, engine::Color3B(1, 2, 3)));
    ASSERT_TRUE(translated && fixed && unknown);
    engine::AutoreleasePool::getInstance()->clear();  // the labels live on without a parent or the pool

    EXPECT_EQ(translated->getString(), "Please wear headphones");
    EXPECT_EQ(translated->getLocalStringKey(), "please_Headphone");
    // The English line count is the baseline that proves wrapping takes place, so that the single
    // line expected of the Chinese text further down means the layout was redone.
    const size_t englishLines = translated->getStringNumLines();
    EXPECT_GE(englishLines, 2u);  // wrapped in the 120-point box

    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kKorean);
    EXPECT_EQ(translated->getString(), "헤드폰을 착용하세요");
    EXPECT_EQ(fixed->getString(), "please_Headphone");
    // A key that has no row is shown as its own text, before and after a language change.
    EXPECT_EQ(unknown->getString(), "no such key");

    // The column follows the current type even when its string table is not
    // offered (the list has no traditional Chinese).
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kChineseTradition);
    // The label text comes from the TW column of the label table, which depends on the current
    // type alone and not on the support list.
    EXPECT_EQ(translated->getString(), "請戴上耳機");
    EXPECT_EQ(translated->getStringNumLines(), 1u);  // laid out again for the new text
    EXPECT_EQ(unknown->getString(), "no such key");
}

TEST_F(LabelsTest, CreatorsSetFontBoxAlignmentAndColour) {
    RefPtr<MultiLangLabelTTF> boxed(MultiLangLabelTTF::create("probe", 31, engine::Size(200, 50),
                                                              TextHAlignment::RIGHT, TextVAlignment::BOTTOM));
    RefPtr<MultiLangLabelTTF> coloured(
        MultiLangLabelTTF::create("probe", 27, engine::Color3B(132, 152, 252)));
    RefPtr<MySelfLabelTTF> fixed(MySelfLabelTTF::create("Loading...0%", 28, engine::Color3B(255, 255, 255)));
    ASSERT_TRUE(boxed && coloured && fixed);

    // One row per creator form, so that the same checks cover the constructor with a box and the
    // one with only a colour.
    struct Row {
        const char* what;
        engine::Label* label;
        const char* text;
        float fontSize;
        engine::Size dimensions;
        TextHAlignment h;
        TextVAlignment v;
    };
    // "US" is the probe row's text in the English column. The two labels made with a colour are
    // given no box or alignment and are expected to have size zero, left and top.
    const Row rows[] = {
        {"boxed", boxed.get(), "US", 31, engine::Size(200, 50), TextHAlignment::RIGHT,
         TextVAlignment::BOTTOM},
        {"coloured", coloured.get(), "US", 27, engine::Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP},
        {"fixed", fixed.get(), "Loading...0%", 28, engine::Size::ZERO, TextHAlignment::LEFT,
         TextVAlignment::TOP},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.label->getString(), row.text);
        EXPECT_EQ(row.label->getSystemFontName(), "fonts/arial.ttf");
        EXPECT_NE(row.label->getFont(), nullptr);
        EXPECT_FLOAT_EQ(row.label->getSystemFontSize(), row.fontSize);
        EXPECT_EQ(row.label->getDimensions(), row.dimensions);
        EXPECT_EQ(row.label->getHorizontalAlignment(), row.h);
        EXPECT_EQ(row.label->getVerticalAlignment(), row.v);
    }
    // With a box the content size is the box itself, whatever the text measures; without one the
    // width has to come from the laid-out text.
    EXPECT_EQ(boxed->getContentSize(), engine::Size(200, 50));
    EXPECT_GT(coloured->getContentSize().width, 0.0f);
    EXPECT_EQ(coloured->getColor(), engine::Color3B(132, 152, 252));
}

TEST_F(LabelsTest, UpdateViewTakesANewKeyOrAFixedText) {
    RefPtr<MultiLangLabelTTF> translated(MultiLangLabelTTF::create("probe", 20, engine::Color3B(0, 0, 0)));
    RefPtr<MySelfLabelTTF> fixed(MySelfLabelTTF::create("50%", 20, engine::Color3B(0, 0, 0)));
    // Unlike setLocalStringKey, updateView replaces the key and looks up the new text at once.
    translated->updateView("please_Headphone");
    EXPECT_EQ(translated->getLocalStringKey(), "please_Headphone");
    EXPECT_EQ(translated->getString(), "Please wear headphones");
    fixed->updateView("probe");  // a table key, shown as it is
    EXPECT_EQ(fixed->getString(), "probe");

    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kSpanish);
    EXPECT_EQ(translated->getString(), "Usa auriculares");
    EXPECT_EQ(fixed->getString(), "probe");

    translated->setLocalStringKey("probe");  // the key alone; the text changes at the next refresh
    EXPECT_EQ(translated->getString(), "Usa auriculares");
    // Changing to the language already in use still posts the notice, which is what makes the
    // label read its new key.
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kSpanish);
    EXPECT_EQ(translated->getString(), "ES");
}

TEST_F(LabelsTest, ADestroyedLabelStopsObservingLanguageChanges) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // Kept only as the identity of the observer; it must not be dereferenced once the inner scope
    // has ended.
    MultiLangLabelTTF* raw = nullptr;
    {
        RefPtr<MultiLangLabelTTF> label(MultiLangLabelTTF::create("probe", 20, engine::Color3B(0, 0, 0)));
        raw = label.get();
        EXPECT_TRUE(center->hasObserver(raw, "notify_language"));
        // Drops the pool's reference, so the RefPtr is the last owner and the label is destroyed
        // at the closing brace.
        engine::AutoreleasePool::getInstance()->clear();
    }
    EXPECT_FALSE(center->hasObserver(raw, "notify_language"));
    // Under AddressSanitizer a callback into the freed label would abort here.
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kKorean);

    // A label released, during the post, by an observer that is asked first.
    RefPtr<MultiLangLabelTTF> doomed;
    // Its address serves as the observer's identity; the value is not used.
    int observerTag = 0;
    center->addObserver(
        &observerTag, [&](engine::Ref*) { doomed = nullptr; }, "notify_language");
    // Created after the observer above was added, so the label stands behind it in the order of
    // notification.
    doomed.reset(MultiLangLabelTTF::create("probe", 20, engine::Color3B(0, 0, 0)));
    // Without this the pool would keep the label alive and the observer's assignment would not
    // destroy it.
    engine::AutoreleasePool::getInstance()->clear();
    // The first observer frees the label in the middle of the post, so the centre must not go on
    // to call an observer that was removed since the post began.
    MultiLanguageManager::getInstance()->changeLanguage(MultiLanguageManager::kJapanese);
    // The callback captures local variables by reference and has to be gone before they are.
    center->removeAllObservers(&observerTag);
    EXPECT_EQ(doomed.get(), nullptr);
}

}  // namespace
