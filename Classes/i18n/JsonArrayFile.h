// Reading of the language data files: the text of any of them (the XML
// string tables too) and those that are JSON arrays of objects
// ("data/language_support.json", "data/language.json").
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace i18n {

// Reads the whole file through FileUtils into *bytes. False when the file is
// missing, unreadable, empty or holds a NUL byte (no text format here has
// one, and the parsers would take it for the end of the input); each case but
// a missing file is logged, after `logPrefix`.
bool readLanguageDataText(const std::string& path, const char* logPrefix, std::vector<unsigned char>* bytes);

// Reads the whole file (as above) and parses it into *doc. False when the
// text cannot be read, is not well-formed JSON, or its root is not an array;
// each case but a missing file is logged.
// The parser is iterative, so deep nesting cannot exhaust the stack.
bool readJsonArrayFile(const std::string& path, rapidjson::Document* doc);

// The member `name` of an object value when it is a string (embedded NULs
// kept). False when the value is not an object or the member is absent or of
// another type.
bool getStringMember(const rapidjson::Value& object, const char* name, std::string* out);

}  // namespace i18n
