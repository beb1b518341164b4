/*
 * Prepares a libcurl easy handle, runs it and reports the outcome. The constructor applies the
 * shared settings, the caller adds its own through get(), and perform() then blocks until the
 * transfer ends, while onProgress polls the abort flags. If setup fails, handle_ stays null and
 * perform() answers CURLE_FAILED_INIT.
 */
#include "engine/net/CurlEasy.h"

#include <mutex>

#include "engine/base/Log.h"

namespace engine {
namespace {

bool globalInit() {
    static std::once_flag once;
    static bool ok = false;
    // Threads arriving together wait here until the first has finished, so all read the final ok.
    // A failure is kept and not retried.
    std::call_once(once, [] {
        const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
        ok = code == CURLE_OK;
        if (!ok) log("curl_global_init failed: %s", curl_easy_strerror(code));
    });
    return ok;
}

}  // namespace

CurlEasy::CurlEasy(const TransferOptions& options, const std::atomic<bool>* abortFlag,
                   const std::atomic<bool>* abortFlag2)
    : abortFlag_(abortFlag), abortFlag2_(abortFlag2) {
    if (!globalInit()) return;
    handle_ = curl_easy_init();
    if (!handle_) return;
    // libcurl keeps this pointer, and the one to this object set below, so neither may move while
    // the handle lives.
    curl_easy_setopt(handle_, CURLOPT_ERRORBUFFER, errorBuffer_);
    curl_easy_setopt(handle_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle_, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle_, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(handle_, CURLOPT_CONNECTTIMEOUT, options.connectTimeoutSeconds);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_LIMIT, options.lowSpeedLimitBytes);
    curl_easy_setopt(handle_, CURLOPT_LOW_SPEED_TIME, options.lowSpeedTimeSeconds);
    // libcurl leaves progress reporting off by default, and the abort callback would then never
    // run.
    curl_easy_setopt(handle_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle_, CURLOPT_XFERINFOFUNCTION, &CurlEasy::onProgress);
    curl_easy_setopt(handle_, CURLOPT_XFERINFODATA, this);
}

CurlEasy::~CurlEasy() {
    if (handle_) curl_easy_cleanup(handle_);
}

CURLcode CurlEasy::perform() {
    if (!handle_) return CURLE_FAILED_INIT;
    // Otherwise errorText() could return the message of an earlier transfer.
    errorBuffer_[0] = '\0';
    return curl_easy_perform(handle_);
}

std::string CurlEasy::errorText(CURLcode code) const {
    if (errorBuffer_[0] != '\0') return errorBuffer_;
    return curl_easy_strerror(code);
}

long CurlEasy::responseCode() const {
    long code = 0;
    // The code stays 0 without a handle or when no response arrived.
    if (handle_) curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

int CurlEasy::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* easy = static_cast<const CurlEasy*>(self);
    // A nonzero return makes libcurl end the transfer. Relaxed order is enough because only the
    // flag's own value is used here.
    if (easy->abortFlag_ && easy->abortFlag_->load(std::memory_order_relaxed)) return 1;
    if (easy->abortFlag2_ && easy->abortFlag2_->load(std::memory_order_relaxed)) return 1;
    return 0;
}

}  // namespace engine
