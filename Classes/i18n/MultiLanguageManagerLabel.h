// The label table "data/language.json": texts of the on-screen labels by key,
// one column per language, read once at start-up. The column shown follows
// the language manager's current language.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Classes/i18n/LanguageLabel.h"
#include "engine/base/Ref.h"

class MultiLanguageManagerLabel : public engine::Ref {
public:
    static constexpr int kMaxLabels = 1000;

    static MultiLanguageManagerLabel* getInstance();

    // Replaces the table with the rows of the file: a JSON array of objects
    // with the string members "key", "CN", "US", "PT", "VN", "IN", "KR", "JP",
    // "TW", "FR", "DE", "ES" and "RU". A missing or malformed file leaves the
    // table empty; a row lacking one of the members is skipped; rows past the
    // first 1000 are ignored.
    void init(const std::string& path);

    // The text of the key in the current language's column, taken from the
    // first row with exactly that key; the key itself when no row has it.
    std::string getNewString(const std::string& key) const;

    // Name of the column that serves a language type ("CN", "US", ...).
    static const char* getColumnName(int32_t languageType);

    int getLabelCount() const { return static_cast<int>(labels_.size()); }
    const std::vector<LanguageLabel>& getLabels() const { return labels_; }

private:
    MultiLanguageManagerLabel() = default;

    std::vector<LanguageLabel> labels_;
    std::unordered_map<std::string, size_t> firstRowOfKey_;
};
