#include "host/CommandWords.h"

#include <rapidjson/document.h>

namespace host {

bool splitCommandWords(const std::string& line, std::vector<CommandWord>* words, std::string* error) {
    words->clear();
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        if (line[i] == '"') {
            size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (line[j] == '\\') {
                    j += 2;
                    continue;
                }
                if (line[j] == '"') {
                    closed = true;
                    break;
                }
                ++j;
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
            const std::string literal = line.substr(i, j + 1 - i);
            rapidjson::Document doc;
            doc.Parse(literal.c_str(), literal.size());
            if (doc.HasParseError() || !doc.IsString()) {
                *error = "malformed string " + literal;
                return false;
            }
            words->push_back({std::string(doc.GetString(), doc.GetStringLength()), true});
            i = j + 1;
        } else {
            size_t j = i;
            while (j < n && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
            words->push_back({line.substr(i, j - i), false});
            i = j;
        }
    }
    return true;
}

}  // namespace host
