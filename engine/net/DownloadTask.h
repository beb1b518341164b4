// One file download created by Downloader::createDownloadFileTask. The
// downloader's callbacks receive it to tell tasks apart.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct DownloadTask {
    uint64_t id = 0;  // unique in the process
    std::string requestURL;
    std::string storagePath;
    std::string identifier;
};

}  // namespace engine
