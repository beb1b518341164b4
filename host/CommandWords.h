// Splits one driver command line into words: words are separated by spaces,
// and a word that starts with a double quote is a JSON string literal running
// to its closing quote (so values may hold spaces and quotes).
#pragma once

#include <string>
#include <vector>

namespace host {

struct CommandWord {
    std::string text;
    bool quoted = false;  // came from a JSON string literal
};

// False with *error set when a quoted word is unterminated or not valid JSON.
bool splitCommandWords(const std::string& line, std::vector<CommandWord>* words, std::string* error);

}  // namespace host
