/*
 * Turns language data files into checked bytes, and for JSON lists into a parsed document whose
 * root is known to be an array. The string table loader uses the byte reader directly, while the
 * language list goes through readJsonArrayFile() and then getStringMember() for each element.
 * Failures come back as false, so callers decide what an absent file means.
 */
#include "Classes/i18n/JsonArrayFile.h"

#include <rapidjson/error/en.h>

#include <cstring>
#include <vector>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace i18n {

bool readLanguageDataText(const std::string& path, const char* logPrefix, std::vector<unsigned char>* bytes) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(path)) return false;
    if (!files->getContents(path, bytes)) {
        engine::log("%s: cannot read %s", logPrefix, path.c_str());
        return false;
    }
    if (bytes->empty()) {
        engine::log("%s: %s is empty", logPrefix, path.c_str());
        return false;
    }
    // Text never holds a raw NUL; a parser treats one as the end of the input
    // and would accept whatever came before it.
    if (std::memchr(bytes->data(), 0, bytes->size()) != nullptr) {
        engine::log("%s: %s is not text (NUL byte)", logPrefix, path.c_str());
        return false;
    }
    return true;
}

bool readJsonArrayFile(const std::string& path, rapidjson::Document* doc) {
    std::vector<unsigned char> bytes;
    if (!readLanguageDataText(path, "language data", &bytes)) return false;
    // The length is passed because the byte buffer carries no terminating NUL.
    doc->Parse<rapidjson::kParseIterativeFlag>(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (doc->HasParseError()) {
        engine::log("language data: %s is malformed at offset %zu: %s", path.c_str(),
                    static_cast<size_t>(doc->GetErrorOffset()),
                    rapidjson::GetParseError_En(doc->GetParseError()));
        return false;
    }
    if (!doc->IsArray()) {
        engine::log("language data: %s is not a JSON array", path.c_str());
        return false;
    }
    return true;
}

bool getStringMember(const rapidjson::Value& object, const char* name, std::string* out) {
    // FindMember() may only be called on an object, so an array element such as a bare number has
    // to be turned away first.
    if (!object.IsObject()) return false;
    auto it = object.FindMember(name);
    if (it == object.MemberEnd() || !it->value.IsString()) return false;
    out->assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

}  // namespace i18n
