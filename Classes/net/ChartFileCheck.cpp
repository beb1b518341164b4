/*
 * Reads a whole file into memory and tests its rows as a chart, stopping at the first row that
 * breaks a rule. isChartFile only loads the bytes, and isChartText does the checking. fail writes
 * the reason and returns false, so each rejection is a single return.
 */
#include "Classes/net/ChartFileCheck.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Classes/data/GCCsvHelper.h"
#include "engine/assets/FileUtils.h"

namespace {

constexpr int kTimeColumn = 1;
constexpr int kPositionColumn = 2;
constexpr int kTypeColumn = 3;

// The whole field is one finite decimal number.
bool isNumber(const std::string& field, double* value) {
    if (field.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double parsed = std::strtod(field.c_str(), &end);
    // Rejects text with no number, trailing text such as 12ms, values out of range such as 1e999,
    // and nan or inf, which strtod accepts.
    if (end == field.c_str() || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) return false;
    *value = parsed;
    return true;
}

bool fail(std::string* reason, const std::string& why) {
    if (reason != nullptr) *reason = why;
    return false;
}

}  // namespace

bool ChartFileCheck::isChartFile(const std::string& path, std::string* reason) {
    std::vector<unsigned char> bytes;
    if (!engine::FileUtils::getInstance()->getContents(path, &bytes)) return fail(reason, "cannot be read");
    return isChartText(std::string(bytes.begin(), bytes.end()), reason);
}

bool ChartFileCheck::isChartText(const std::string& text, std::string* reason) {
    if (text.find('\0') != std::string::npos) return fail(reason, "not text");
    GCCsvHelper csv;
    std::vector<std::string> lines;
    csv.rowSplit(lines, text, '\n');
    int notes = 0;
    // Row 0 is the header, so the numbers in the reasons count the first row after it as 1.
    for (size_t i = 1; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Splitting at the line feed leaves the carriage return of Windows line ends, which would
        // otherwise cling to the last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields;
        csv.fieldSplit(fields, line);
        const std::string where = "row " + std::to_string(i);
        if (fields.size() <= static_cast<size_t>(kTypeColumn))
            return fail(reason, where + " has too few fields");
        double time = 0.0;
        double number = 0.0;
        if (!isNumber(fields[kTimeColumn], &time) || time < 0.0) return fail(reason, where + " has no time");
        if (!isNumber(fields[kPositionColumn], &number)) return fail(reason, where + " has no position");
        if (!isNumber(fields[kTypeColumn], &number)) return fail(reason, where + " has no type");
        ++notes;
    }
    // A header alone, or with blank rows after it, ends here.
    if (notes == 0) return fail(reason, "no notes");
    return true;
}
