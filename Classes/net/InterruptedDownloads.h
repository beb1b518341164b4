// Downloads write into a temporary file beside their target and rename it
// only once the whole file has arrived. A download cut short by a quit or a
// kill leaves that temporary file behind; these are removed at the next
// start, before the first download of the process.
//
// Temporary names: "<target>.XXXXXX.tmp" (the file downloader) and
// "<target>.tmp.XXXXXX" (atomic writes), X being a letter or a digit. Only
// the download folders "mp3/" and "song/" below the writable directory (with
// their subfolders) are swept; nothing else is touched.
#pragma once

#include <string>

class InterruptedDownloads {
public:
    // Whether a file name (without folders) is a temporary download name.
    static bool isTemporaryName(const std::string& name);
    // Removes the temporary download files below writableDir's download
    // folders; returns how many were removed (one log line when any).
    static int removeIn(const std::string& writableDir);
    // removeIn for the current writable directory, once per directory in the
    // process: the download classes call it before their first download.
    static void removeOnce();
};
