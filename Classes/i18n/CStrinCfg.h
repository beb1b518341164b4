// The key/value string table of the current language, read from
// "language/<name>/strMap.xml":
//
//   <string>
//     <item key="..." value="..."/>
//   </string>
//
// Loading a file overwrites the keys it defines and keeps every other entry,
// so a key missing from one language's file keeps the text of a file loaded
// earlier (the first creation loads the Chinese file). Reached through
// CSingleton<CStrinCfg>::getInstance().
#pragma once

#include <string>
#include <unordered_map>

#include "Classes/i18n/CSingleton.h"

class CStrinCfg {
public:
    // The file loaded by the first creation of the table.
    static constexpr const char* kInitialFile = "language/chinese/strMap.xml";

    // The file the next loadString() reads.
    static void setStringFile(const std::string& path);
    static std::string getStringFile();

    // Reads the current file into the table. False, with the table unchanged,
    // when the file is missing or is not a well-formed string table.
    bool loadString();

    // The text of the key, or the key itself when no file defined it.
    std::string operator[](const std::string& key) const;

    bool hasKey(const std::string& key) const;
    size_t size() const { return map_.size(); }

    // Forgets every entry and loads the initial file again, as at the first
    // creation (tests).
    void reset();

private:
    friend class CSingleton<CStrinCfg>;
    CStrinCfg();

    static std::string s_file;
    std::unordered_map<std::string, std::string> map_;
};

// The current language's text for the key; the key itself when it has none.
std::string getLocalString(const std::string& key);
