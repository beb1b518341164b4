/*
 * Keeps one table of texts by key and fills it from an XML file whose path sits in a static shared
 * by the whole process. Callers set the path first and then call loadString(), which reads
 * whatever path is current and lays its entries over those already held. Lookups go through
 * getLocalString(), which makes the table on first use.
 */
#include "Classes/i18n/CStrinCfg.h"

#include <tinyxml2.h>

#include <utility>
#include <vector>

#include "Classes/i18n/JsonArrayFile.h"
#include "engine/base/Log.h"

std::string CStrinCfg::s_file = CStrinCfg::kInitialFile;

CStrinCfg::CStrinCfg() {
    // The first getInstance() puts the path back to the initial file, so a path set before the
    // table exists is lost.
    s_file = kInitialFile;
    loadString();
}

void CStrinCfg::setStringFile(const std::string& path) {
    s_file = path;
}

std::string CStrinCfg::getStringFile() {
    return s_file;
}

bool CStrinCfg::loadString() {
    const std::string file = s_file;
    std::vector<unsigned char> bytes;
    if (!i18n::readLanguageDataText(file, "strMap", &bytes)) return false;

    tinyxml2::XMLDocument doc;
    if (doc.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) != tinyxml2::XML_SUCCESS) {
        engine::log("strMap: %s is malformed: %s", file.c_str(), doc.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = doc.FirstChildElement("string");
    if (root == nullptr) {
        engine::log("strMap: %s has no <string> element", file.c_str());
        return false;
    }
    for (const tinyxml2::XMLElement* item = root->FirstChildElement("item"); item != nullptr;
         item = item->NextSiblingElement("item")) {
        const char* key = item->Attribute("key");
        const char* value = item->Attribute("value");
        if (key == nullptr || value == nullptr) continue;
        // Reached only once the whole document has parsed, so a malformed file changes no entry.
        // When a key occurs twice, the later item wins.
        map_[key] = value;
    }
    return true;
}

std::string CStrinCfg::operator[](const std::string& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? key : it->second;
}

bool CStrinCfg::hasKey(const std::string& key) const {
    return map_.count(key) != 0;
}

void CStrinCfg::reset() {
    map_.clear();
    s_file = kInitialFile;
    loadString();
}

std::string getLocalString(const std::string& key) {
    return (*CSingleton<CStrinCfg>::getInstance())[key];
}
