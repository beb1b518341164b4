// Number conversions of CSV field texts, with the C library's reading (the
// leading numeric part; text that is not a number reads as 0) made total:
// values beyond the target type saturate, and "nan"/"inf" read as 0, so a
// malformed table can never produce undefined conversions or non-finite data.
#pragma once

// strtol in base 10, limited to the int range (atoi for every sane input).
int fieldToInt(const char* text);
// strtod; 0 for non-finite results.
double fieldToDouble(const char* text);
// fieldToDouble limited to the float range.
float fieldToFloat(const char* text);
// fieldToDouble truncated towards zero and limited to the int range.
int fieldToTruncatedInt(const char* text);
