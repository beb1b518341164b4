// Reader of the game's comma-separated data files (song, gun, skin and
// recommendation tables, song charts). It reads a whole file through the
// engine's file utilities, cuts it into lines and fields, and hands out field
// texts by row and column; callers convert the texts themselves.
//
// Lines end at line feeds; a carriage return before the line feed is dropped,
// and lines without any field (blank lines, with or without CR) make no row.
// A field that starts with a double quote runs to the next double quote (there
// is no escape for a quote inside a field); other fields run to the next
// separator. Fields are not trimmed.
//
// Tables are downloaded too, so a file may ask for no more than any real
// table needs: a file beyond kMaxFileBytes is not read at all, and rows past
// kMaxRows and fields of a row past kMaxFields are dropped; each is logged.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class GCCsvHelper {
public:
    static constexpr int kMaxFileBytes = 2 * 1024 * 1024;
    static constexpr int kMaxRows = 65536;
    static constexpr int kMaxFields = 256;

    GCCsvHelper();
    ~GCCsvHelper();
    GCCsvHelper(const GCCsvHelper&) = delete;
    GCCsvHelper& operator=(const GCCsvHelper&) = delete;

    // Reads and parses the file (search paths apply; absolute paths pass
    // through). Clears the rows first; maxColumnCount only grows. False when
    // nothing could be read; the reader then holds no rows.
    bool openAndResolveFile(const char* fileName);
    // Parses a file's bytes as openAndResolveFile does once it has read them
    // (the bytes end at `size` or at the first NUL). `label` names the text
    // in log lines.
    void parseText(const char* bytes, size_t size, const char* label);

    // The text of a field, or "" when the row, or the column (against
    // maxColumnCount or the row's own field count), is out of range. The
    // pointer stays valid while the reader lives and is not reopened.
    const char* getData(unsigned int row, unsigned int column) const;

    int getRowCount() const { return static_cast<int>(rows.size()); }

    // Appends to `out` every maximal run of characters between delimiters of
    // `content` (runs of delimiters produce nothing).
    void rowSplit(std::vector<std::string>& out, const std::string& content, char delimiter) const;
    // Splits one line into its fields (see above).
    void fieldSplit(std::vector<std::string>& fields, std::string line) const;
    // Read one field starting at `index` into `field`; return the position at
    // which the field ends (its separator, or the line length). The quoted
    // variant returns -1 when `index` does not hold a double quote.
    int getFieldWithQuoted(const std::string& line, std::string& field, int index) const;
    int getFieldNoQuoted(const std::string& line, std::string& field, int index) const;

    std::string separator;
    std::vector<std::vector<std::string>> rows;
    int maxColumnCount;
};

// Cuts `text` at every occurrence of `delimiter`, keeping empty pieces: a
// trailing delimiter gives a final empty piece and an empty text one empty
// piece. An empty delimiter returns the text as the only piece.
std::vector<std::string> split(std::string text, std::string delimiter);
