// One row of the label table ("data/language.json"): the key the code uses
// and its text in each of the twelve language columns.
#pragma once

#include <string>

struct LanguageLabel {
    std::string key;
    std::string CN;
    std::string US;
    std::string PT;
    std::string VN;
    std::string IN;
    std::string KR;
    std::string JP;
    std::string TW;
    std::string FR;
    std::string DE;
    std::string ES;
    std::string RU;
};
