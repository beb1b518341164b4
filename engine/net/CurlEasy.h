// RAII owner of one libcurl easy handle with the settings every transfer of
// this engine shares: certificates verified (libcurl's default), HTTP and
// HTTPS only, redirects followed, no signals (the handles run on worker
// threads), connect and stall limits from TransferOptions, and an abort hook
// polled while the transfer runs. libcurl's global state is set up once for
// the process on first use.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <string>

#include "engine/net/TransferOptions.h"

namespace engine {

class CurlEasy {
public:
    // abortFlag (may be null) is polled during the transfer; once it reads
    // true the transfer ends with CURLE_ABORTED_BY_CALLBACK.
    CurlEasy(const TransferOptions& options, const std::atomic<bool>* abortFlag,
             const std::atomic<bool>* abortFlag2 = nullptr);
    ~CurlEasy();
    CurlEasy(const CurlEasy&) = delete;
    CurlEasy& operator=(const CurlEasy&) = delete;

    // Null when libcurl could not make a handle.
    CURL* get() const { return handle_; }

    // Runs the transfer. Returns libcurl's result.
    CURLcode perform();

    // libcurl's detailed message for the last perform, or its generic text
    // for the code when it left none.
    std::string errorText(CURLcode code) const;

    long responseCode() const;

private:
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    CURL* handle_ = nullptr;
    const std::atomic<bool>* abortFlag_;
    const std::atomic<bool>* abortFlag2_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace engine
