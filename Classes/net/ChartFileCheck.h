// Whether a downloaded file is a song chart before the game relies on it: a
// comma-separated text with a header row and at least one note row, each
// note row with a row label and, in columns 1 to 3, a finite time in
// milliseconds (not negative), a position and a type code written as plain
// numbers. An error page, a cut or binary file, or an empty table is not a
// chart.
#pragma once

#include <string>

class ChartFileCheck {
public:
    // Checks the file at path; otherwise *reason (when given) says why not.
    static bool isChartFile(const std::string& path, std::string* reason);
    // The same for the text of a chart.
    static bool isChartText(const std::string& text, std::string* reason);
};
