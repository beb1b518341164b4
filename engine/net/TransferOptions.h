// Limits applied to every libcurl transfer of the HTTP client and the
// downloader. A transfer fails when connecting takes longer than
// connectTimeoutSeconds, or when fewer than lowSpeedLimitBytes per second
// arrive over lowSpeedTimeSeconds in a row (a stalled server).
#pragma once

namespace engine {

struct TransferOptions {
    long connectTimeoutSeconds = 10;
    long lowSpeedLimitBytes = 1;
    long lowSpeedTimeSeconds = 15;
};

}  // namespace engine
