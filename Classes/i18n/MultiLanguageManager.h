// The current language, the list of languages the game offers, and the
// loading of the string table of the chosen language.
//
// The language comes from the stored choice "game_lang", or, until the player
// chooses one, from the device's language code. A language missing from the
// supported list shows the English tables. changeLanguage() announces the
// change with the notification "notify_language".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Classes/i18n/LanguageDisplayName.h"
#include "engine/base/Ref.h"

class MultiLanguageManager : public engine::Ref {
public:
    // Language types (32-bit integers). 16..19 are device languages without a
    // table of their own; they show as English.
    enum : int32_t {
        kEnglish = 0,
        kChinese = 1,
        kFrench = 2,
        kItalian = 3,
        kGerman = 4,
        kSpanish = 5,
        kDutch = 6,
        kRussian = 7,
        kKorean = 8,
        kJapanese = 9,
        kHungarian = 10,
        kPortuguese = 11,
        kArabic = 12,
        kNorwegian = 13,
        kPolish = 14,
        kTurkish = 15,
        kUkrainian = 16,
        kRomanian = 17,
        kBulgarian = 18,
        kBelarusian = 19,
        kVietnamese = 20,
        kChineseTradition = 21,
        kThai = 22,
        kIndonesia = 23,
    };

    static constexpr int kMaxSupportLanguages = 200;
    static constexpr const char* kNotifyLanguage = "notify_language";
    static constexpr const char* kStoreKey = "game_lang";
    static constexpr const char* kAtlasPlist = "language/chinese/multilanguage.plist";
    static constexpr const char* kAtlasTexture = "language/chinese/multilanguage.png";

    static MultiLanguageManager* getInstance();

    // Reads the supported-language list from `path` (replacing any list read
    // before), then selects the stored language, or the device's when none is
    // stored, without storing it.
    void init(const std::string& path);

    // Selects a language: refreshes the shared atlas, stores the choice when
    // `save`, and loads the string table of the language (English when it is
    // not in the supported list) over the current one.
    void loadLanguage(int32_t type, bool save);
    // loadLanguage(type, true), then posts "notify_language".
    void changeLanguage(int32_t type);

    virtual int32_t getCurLanguageType() const { return curLanguageType_; }
    virtual void setCurLanguageType(int32_t type) { curLanguageType_ = type; }
    virtual int getSupportLanguageCount() const { return supportLanguageCount_; }
    // Limited to 0..the number of entries in the list.
    virtual void setSupportLanguageCount(int count);

    // toString of the current type, supported or not.
    std::string getCurLanguageString() const;
    // Language name of a type; "english" for every value outside 1..23.
    static std::string toString(int32_t type);
    // Language type of a name; 0 for a name it does not know.
    static int32_t parse(const std::string& name);
    // Language type of a device language code (its first two letters); 0 for
    // an unknown code. Traditional Chinese (21) is never detected.
    static int32_t languageTypeFromCode(const std::string& code);
    // The type of the engine's device language code.
    static int32_t getDeviceLanguageType();

    bool isLanguageSupport(int32_t type) const;
    const std::vector<LanguageDisplayName>& getDisplayNameList() const { return displayNames_; }
    // Every language uses the same font.
    std::string getLanguageFont() const { return "fonts/arial.ttf"; }

private:
    MultiLanguageManager() = default;

    // Replaces the list with the entries of the file; empty when the file is
    // missing or malformed.
    void readSupportList(const std::string& path);

    int32_t curLanguageType_ = kEnglish;
    int supportLanguageCount_ = 0;
    std::vector<LanguageDisplayName> displayNames_;
};
