/*
 * Loads a JSON table of label texts and answers lookups by key in the current language. init fills
 * the rows and, beside them, an index from key to row number; getNewString goes through the index
 * to a row, then picks the field for the language. The language is asked for at each lookup, so a
 * change of language needs no reload. With an empty table, as before init or after a failed read,
 * a lookup gives back its key.
 */
#include "Classes/i18n/MultiLanguageManagerLabel.h"

#include <rapidjson/document.h>

#include "Classes/i18n/JsonArrayFile.h"
#include "Classes/i18n/MultiLanguageManager.h"
#include "engine/base/Log.h"

namespace {

using Column = std::string LanguageLabel::*;

struct ColumnMember {
    const char* name;
    // A pointer to member, so that one loop can fill a row and a lookup can pick its field by
    // number.
    Column member;
};

// File member name and row field, in the order of the row.
const ColumnMember kMembers[] = {
    {"key", &LanguageLabel::key}, {"CN", &LanguageLabel::CN}, {"US", &LanguageLabel::US},
    {"PT", &LanguageLabel::PT},   {"VN", &LanguageLabel::VN}, {"IN", &LanguageLabel::IN},
    {"KR", &LanguageLabel::KR},   {"JP", &LanguageLabel::JP}, {"TW", &LanguageLabel::TW},
    {"FR", &LanguageLabel::FR},   {"DE", &LanguageLabel::DE}, {"ES", &LanguageLabel::ES},
    {"RU", &LanguageLabel::RU},
};

// The language types with a column of their own, and the index of that
// column in kMembers; every other type reads the US column.
const struct {
    int32_t type;
    // A position in kMembers: kFrench gives 9, the "FR" entry. Reordering kMembers means changing
    // these numbers and kUsColumn with it.
    size_t column;
} kColumns[] = {
    {MultiLanguageManager::kChinese, 1},          {MultiLanguageManager::kPortuguese, 3},
    {MultiLanguageManager::kVietnamese, 4},       {MultiLanguageManager::kIndonesia, 5},
    {MultiLanguageManager::kKorean, 6},           {MultiLanguageManager::kJapanese, 7},
    {MultiLanguageManager::kChineseTradition, 8}, {MultiLanguageManager::kFrench, 9},
    {MultiLanguageManager::kGerman, 10},          {MultiLanguageManager::kSpanish, 11},
    {MultiLanguageManager::kRussian, 12},
};
constexpr size_t kUsColumn = 2;

// Index into kMembers of the column serving a language type.
size_t columnIndex(int32_t type) {
    for (const auto& entry : kColumns) {
        if (entry.type == type) return entry.column;
    }
    return kUsColumn;
}

}  // namespace

MultiLanguageManagerLabel* MultiLanguageManagerLabel::getInstance() {
    static MultiLanguageManagerLabel* instance = new MultiLanguageManagerLabel();
    return instance;
}

void MultiLanguageManagerLabel::init(const std::string& path) {
    // The index holds positions in labels_, so the two are emptied together.
    labels_.clear();
    firstRowOfKey_.clear();

    rapidjson::Document doc;
    if (!i18n::readJsonArrayFile(path, &doc)) return;

    int skipped = 0;
    for (const rapidjson::Value& element : doc.GetArray()) {
        LanguageLabel row;
        bool complete = true;
        for (const ColumnMember& column : kMembers) {
            if (!i18n::getStringMember(element, column.name, &(row.*column.member))) {
                complete = false;
                break;
            }
        }
        if (!complete) {
            ++skipped;
            continue;
        }
        // Tested after the completeness check, so skipped rows do not use up the limit, and a
        // table of exactly 1000 complete rows logs nothing.
        if (static_cast<int>(labels_.size()) == kMaxLabels) {
            engine::log("label table %s: more than %d rows, the rest are ignored", path.c_str(), kMaxLabels);
            break;
        }
        // emplace leaves an existing entry alone, so the first row of a repeated key wins, though
        // later ones are still stored and counted. It must precede the push_back, which moves the
        // key away and changes the size.
        firstRowOfKey_.emplace(row.key, labels_.size());
        labels_.push_back(std::move(row));
    }
    if (skipped > 0) {
        engine::log("label table %s: %d rows without all thirteen string members skipped", path.c_str(),
                    skipped);
    }
}

std::string MultiLanguageManagerLabel::getNewString(const std::string& key) const {
    auto it = firstRowOfKey_.find(key);
    if (it == firstRowOfKey_.end()) return key;
    const int32_t type = MultiLanguageManager::getInstance()->getCurLanguageType();
    return labels_[it->second].*kMembers[columnIndex(type)].member;
}

const char* MultiLanguageManagerLabel::getColumnName(int32_t languageType) {
    return kMembers[columnIndex(languageType)].name;
}
