/*
 * Holds the current language type and the list of offered languages, and maps between types, names
 * and device codes. At start, init() reads the list and then selects the stored or device
 * language; later switches go through changeLanguage(), which loads, stores and then notifies.
 * Both paths meet in loadLanguage(), which picks the folder name and fills the shared string
 * table.
 */
#include "Classes/i18n/MultiLanguageManager.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "Classes/i18n/CSingleton.h"
#include "Classes/i18n/CStrinCfg.h"
#include "Classes/i18n/JsonArrayFile.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Device.h"
#include "engine/base/Log.h"
#include "engine/runtime/NotificationCenter.h"
#include "engine/storage/SettingsStore.h"

namespace {

// An entry with parsed false has a name for output only: toString(6) gives "dutch", but
// parse("dutch") falls back to 0. The repeated "english" entries at 16 to 19 are likewise never a
// parse result.
struct LanguageName {
    const char* name;  // toString
    bool parsed;       // accepted by parse
};

// Indexed by language type.
const LanguageName kLanguageNames[] = {
    {"english", true},    {"chinese", true},           {"french", true},     {"italian", true},
    {"german", true},     {"spanish", true},           {"dutch", false},     {"russian", true},
    {"korean", true},     {"japanese", true},          {"hungarian", false}, {"portuguese", true},
    {"arabic", true},     {"norwegian", false},        {"polish", true},     {"turkish", true},
    {"english", false},   {"english", false},          {"english", false},   {"english", false},
    {"vietnamese", true}, {"chinese_tradition", true}, {"thai", true},       {"indonesia", true},
};
constexpr int32_t kLanguageTypeCount =
    static_cast<int32_t>(sizeof(kLanguageNames) / sizeof(kLanguageNames[0]));

// The array has room for two letters and the terminating NUL.
struct DeviceCode {
    const char code[3];
    int32_t type;
};

const DeviceCode kDeviceCodes[] = {
    {"en", 0},  {"zh", 1},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},  {"ru", 7},
    {"ko", 8},  {"ja", 9},  {"hu", 10}, {"pt", 11}, {"ar", 12}, {"nb", 13}, {"pl", 14}, {"tr", 15},
    {"uk", 16}, {"ro", 17}, {"bg", 18}, {"be", 19}, {"vi", 20}, {"th", 22}, {"id", 23},
};

}  // namespace

MultiLanguageManager* MultiLanguageManager::getInstance() {
    static MultiLanguageManager* instance = new MultiLanguageManager();
    return instance;
}

void MultiLanguageManager::init(const std::string& path) {
    // The list has to be read first, because loadLanguage() checks the type against it and would
    // otherwise fall back to the English table.
    readSupportList(path);
    const int32_t stored =
        engine::SettingsStore::getInstance()->getIntegerForKey(kStoreKey, getDeviceLanguageType());
    loadLanguage(stored, false);
}

void MultiLanguageManager::readSupportList(const std::string& path) {
    // Cleared before reading, so a failed read leaves an empty list, and with it every language
    // counts as unsupported.
    displayNames_.clear();
    supportLanguageCount_ = 0;

    rapidjson::Document doc;
    if (!i18n::readJsonArrayFile(path, &doc)) return;

    int skipped = 0;
    for (const rapidjson::Value& element : doc.GetArray()) {
        std::string type;
        std::string name;
        if (!i18n::getStringMember(element, "type", &type) ||
            !i18n::getStringMember(element, "name", &name)) {
            ++skipped;
            continue;
        }
        // Skipped elements do not count towards the limit; the loop stops at the 201st usable
        // entry.
        if (static_cast<int>(displayNames_.size()) == kMaxSupportLanguages) {
            engine::log("language list %s: more than %d entries, the rest are ignored", path.c_str(),
                        kMaxSupportLanguages);
            break;
        }
        LanguageDisplayName entry;
        // A name parse() does not accept is kept as type 0, with its own display name.
        entry.languageType = parse(type);
        entry.displayName = name;
        entry.supported = true;
        displayNames_.push_back(std::move(entry));
    }
    if (skipped > 0) {
        engine::log("language list %s: %d entries without string \"type\" and \"name\" skipped", path.c_str(),
                    skipped);
    }
    supportLanguageCount_ = static_cast<int>(displayNames_.size());
}

void MultiLanguageManager::loadLanguage(int32_t type, bool save) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Frames from an atlas that is already loaded are dropped before the plist is added again
    // below.
    if (engine::TextureCache::getInstance()->getTextureForKey(kAtlasTexture) != nullptr) {
        frames->removeSpriteFramesFromFile(kAtlasPlist);
    }

    curLanguageType_ = type;
    if (save) engine::SettingsStore::getInstance()->setIntegerForKey(kStoreKey, type);

    // Only the table falls back, not the current type: with type 12 absent from the list,
    // curLanguageType_ stays 12 while the path becomes "language/english/strMap.xml".
    const std::string name = isLanguageSupport(type) ? toString(type) : "english";

    if (engine::FileUtils::getInstance()->isFileExist(kAtlasPlist))
        frames->addSpriteFramesWithFile(kAtlasPlist);

    // Fetch the table before setting the path: its first creation resets the path to the initial
    // file and would undo the choice.
    CStrinCfg* table = CSingleton<CStrinCfg>::getInstance();
    CStrinCfg::setStringFile("language/" + name + "/strMap.xml");
    table->loadString();
}

void MultiLanguageManager::changeLanguage(int32_t type) {
    loadLanguage(type, true);
    // Posted last, so that observers fetching texts again find the new type and table in place.
    engine::NotificationCenter::getInstance()->postNotification(kNotifyLanguage, nullptr);
}

void MultiLanguageManager::setSupportLanguageCount(int count) {
    // The list size is the upper bound, so with 12 entries a count of 20 becomes 12 and -1 becomes
    // 0. Before the list is read, the result is 0 for any count.
    supportLanguageCount_ = std::clamp(count, 0, static_cast<int>(displayNames_.size()));
}

std::string MultiLanguageManager::getCurLanguageString() const {
    return toString(curLanguageType_);
}

std::string MultiLanguageManager::toString(int32_t type) {
    // The range check guards the array index, since a stored or passed type can be any integer.
    // Type 0 takes this path too, with the same name.
    if (type < 1 || type >= kLanguageTypeCount) return "english";
    return kLanguageNames[type].name;
}

int32_t MultiLanguageManager::parse(const std::string& name) {
    for (int32_t type = 0; type < kLanguageTypeCount; ++type) {
        // The match is exact and case-sensitive, so "French" is unknown and gives English.
        if (kLanguageNames[type].parsed && name == kLanguageNames[type].name) return type;
    }
    return kEnglish;
}

int32_t MultiLanguageManager::languageTypeFromCode(const std::string& code) {
    if (code.size() < 2) return kEnglish;
    for (const DeviceCode& entry : kDeviceCodes) {
        // Compares just the first two characters, so "pt-BR" gives 11. Upper-case codes do not
        // match and end as English.
        if (code.compare(0, 2, entry.code) == 0) return entry.type;
    }
    return kEnglish;
}

int32_t MultiLanguageManager::getDeviceLanguageType() {
    return languageTypeFromCode(engine::Device::getLanguageCode());
}

bool MultiLanguageManager::isLanguageSupport(int32_t type) const {
    // Searches the whole list and ignores supportLanguageCount_, so lowering that count does not
    // make a language unsupported.
    return std::any_of(displayNames_.begin(), displayNames_.end(), [type](const LanguageDisplayName& e) {
        return e.languageType == type && e.supported;
    });
}
