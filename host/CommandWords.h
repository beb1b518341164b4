// The words of one driver command line and what they read as. Words are
// separated by spaces, and a word that starts with a double quote is a JSON
// string literal running to its closing quote (so values may hold spaces and
// quotes). Numbers are plain words written out in decimal; a number that is
// out of its range, not finite, or followed by anything is no number.
#pragma once

#include <string>
#include <vector>

#include "engine/java/JavaValue.h"

namespace host {

struct CommandWord {
    std::string text;
    bool quoted = false;  // came from a JSON string literal
};

// False with *error set when a quoted word is unterminated or not valid JSON.
bool splitCommandWords(const std::string& line, std::vector<CommandWord>* words, std::string* error);

// A whole number in [lo, hi].
bool wordToWhole(const CommandWord& word, long long lo, long long hi, long long* out);
// A finite real in [lo, hi].
bool wordToReal(const CommandWord& word, double lo, double hi, double* out);
// A finite real that a float holds (its magnitude at most FLT_MAX).
bool wordToFloat(const CommandWord& word, float* out);

// A native callback's argument of that kind: `true`/`false`, a whole number
// (an int in 32 bits, a long in 64), a real a float holds, or a JSON string.
bool wordToJavaValue(const CommandWord& word, engine::JavaValue::Kind kind, engine::JavaValue* out);
// What `javaset` makes of its VALUE: a JSON string, `true`/`false`, a whole
// number as a long, or any other number as a float.
bool wordToJavaAnswer(const CommandWord& word, engine::JavaValue* out);
// How an error message names a kind: "an int", "a JSON string", ...
const char* javaKindDescription(engine::JavaValue::Kind kind);

}  // namespace host
