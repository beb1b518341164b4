#include "Classes/data/GCCsvHelper.h"

#include <cstring>
#include <string_view>

#include "engine/assets/FileUtils.h"
#include "engine/base/Log.h"

namespace {

const char kEmpty[] = "";

// The quoted field starting at `index` (which holds a double quote): its
// text runs to the next double quote, or to the end of the line, which is
// logged. Returns the position after the closing quote, or the line length.
size_t readQuoted(std::string_view line, size_t index, std::string& field) {
    const size_t close = line.find('"', index + 1);
    if (close == std::string_view::npos) {
        field.assign(line.substr(index + 1));
        engine::log("resoleve the line error: no pair quote, line:%s, field:%s, start index:%d",
                    std::string(line).c_str(), field.c_str(), static_cast<int>(index));
        return line.size();
    }
    field.assign(line.substr(index + 1, close - index - 1));
    // The character after the closing quote is taken to be the separator.
    return close + 1;
}

// The unquoted field starting at `index`: its text runs to the next
// separator or the end of the line, whose position is returned.
size_t readUnquoted(std::string_view line, size_t index, std::string_view separator,
                    std::string_view& field) {
    if (index >= line.size()) {
        field = std::string_view();
        return line.size();
    }
    size_t end = std::string_view::npos;
    if (separator.size() == 1) {
        // Fields are short: a plain scan beats a library search call.
        for (size_t i = index; i < line.size(); ++i) {
            if (line[i] == separator[0]) {
                end = i;
                break;
            }
        }
    } else if (!separator.empty()) {
        end = line.find(separator, index);
    }
    if (end == std::string_view::npos) {
        field = line.substr(index);
        return line.size();
    }
    field = line.substr(index, end - index);
    return end;
}

// Splits one line into at most kMaxFields fields; true when it had more.
bool splitLine(std::string_view line, std::string_view separator, std::vector<std::string>& fields) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t pos = 0;
    size_t previousEnd = 0;
    while (previousEnd < line.size()) {
        if (fields.size() >= static_cast<size_t>(GCCsvHelper::kMaxFields)) return true;
        size_t end;
        if (pos < line.size() && line[pos] == '"') {
            fields.emplace_back();
            end = readQuoted(line, pos, fields.back());
        } else {
            // Made from the text in place (most fields are short enough to
            // need no allocation).
            std::string_view field;
            end = readUnquoted(line, pos, separator, field);
            fields.emplace_back(field);
        }
        previousEnd = end;
        pos = end + 1;
    }
    return false;
}

}  // namespace

GCCsvHelper::GCCsvHelper() : separator(","), maxColumnCount(0) {}

GCCsvHelper::~GCCsvHelper() = default;

bool GCCsvHelper::openAndResolveFile(const char* fileName) {
    rows.clear();
    if (fileName == nullptr || fileName[0] == '\0') return false;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    if (path.empty()) return false;
    // Measured before it is read, so an oversized download costs nothing.
    if (files->getFileSize(path) > kMaxFileBytes) {
        engine::log("GCCsvHelper: %s is larger than %d bytes; not read", fileName, kMaxFileBytes);
        return false;
    }
    std::vector<unsigned char> data;
    if (!files->getContents(path, &data) || data.empty()) return false;
    if (data.size() > static_cast<size_t>(kMaxFileBytes)) {
        engine::log("GCCsvHelper: %s is larger than %d bytes; not read", fileName, kMaxFileBytes);
        return false;
    }
    parseText(reinterpret_cast<const char*>(data.data()), data.size(), fileName);
    return true;
}

void GCCsvHelper::parseText(const char* bytes, size_t size, const char* label) {
    rows.clear();
    if (bytes == nullptr) return;
    // The text ends at its end or at its first NUL byte.
    const void* nul = std::memchr(bytes, '\0', size);
    const size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    const std::string_view content(bytes, length);

    // The lines as rowSplit cuts them, each split as fieldSplit does.
    bool fieldsCut = false;
    size_t fieldsHint = 8;
    size_t pos = 0;
    for (;;) {
        const size_t start = content.find_first_not_of('\n', pos);
        if (start == std::string_view::npos) break;
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        if (rows.size() >= static_cast<size_t>(kMaxRows)) {
            engine::log("GCCsvHelper: %s: rows past %d not read", label, kMaxRows);
            break;
        }
        std::vector<std::string> fields;
        fields.reserve(fieldsHint);
        fieldsCut |= splitLine(content.substr(start, end - start), separator, fields);
        pos = end;
        // A line holding only a carriage return is a blank line of a CR LF
        // file; it makes no row, as blank lines of LF files make none.
        if (fields.empty()) continue;
        fieldsHint = fields.size();
        if (static_cast<int>(fields.size()) > maxColumnCount)
            maxColumnCount = static_cast<int>(fields.size());
        rows.push_back(std::move(fields));
    }
    if (fieldsCut) engine::log("GCCsvHelper: %s: fields past %d of a row not read", label, kMaxFields);
}

const char* GCCsvHelper::getData(unsigned int row, unsigned int column) const {
    if (row >= rows.size()) return kEmpty;
    if (maxColumnCount < 0 || column >= static_cast<unsigned int>(maxColumnCount)) return kEmpty;
    const std::vector<std::string>& fields = rows[row];
    if (column >= fields.size()) return kEmpty;
    return fields[column].c_str();
}

void GCCsvHelper::rowSplit(std::vector<std::string>& out, const std::string& content, char delimiter) const {
    size_t pos = 0;
    for (;;) {
        const size_t start = content.find_first_not_of(delimiter, pos);
        if (start == std::string::npos) break;
        const size_t end = content.find(delimiter, start);
        if (end == std::string::npos) {
            out.push_back(content.substr(start));
            break;
        }
        out.push_back(content.substr(start, end - start));
        pos = end;
    }
}

void GCCsvHelper::fieldSplit(std::vector<std::string>& fields, std::string line) const {
    splitLine(line, separator, fields);
}

int GCCsvHelper::getFieldWithQuoted(const std::string& line, std::string& field, int index) const {
    field.clear();
    if (index < 0 || static_cast<size_t>(index) >= line.size() || line[index] != '"') {
        engine::log("start char is not quote when call %s", "getFieldWithQuoted");
        return -1;
    }
    return static_cast<int>(readQuoted(line, static_cast<size_t>(index), field));
}

int GCCsvHelper::getFieldNoQuoted(const std::string& line, std::string& field, int index) const {
    if (index < 0) index = static_cast<int>(line.size());
    std::string_view text;
    const size_t end = readUnquoted(line, static_cast<size_t>(index), separator, text);
    field.assign(text);
    return static_cast<int>(end);
}

std::vector<std::string> split(std::string text, std::string delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.push_back(std::move(text));
        return pieces;
    }
    text += delimiter;
    size_t i = 0;
    while (i < text.size()) {
        const size_t found = text.find(delimiter, i);
        if (found == std::string::npos) break;
        pieces.push_back(text.substr(i, found - i));
        i = found + delimiter.size();
    }
    return pieces;
}
