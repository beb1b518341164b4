// The outcome of one HttpClient request, handed to the request's callback on
// the main thread. Filled on a worker thread and read-only afterwards.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/HttpRequest.h"

namespace engine {

class HttpResponse {
public:
    HttpResponse(std::shared_ptr<HttpRequest> request, bool succeed, long responseCode, int errorCode,
                 std::vector<char> data, std::string errorText)
        : request_(std::move(request)),
          succeed_(succeed),
          responseCode_(responseCode),
          errorCode_(errorCode),
          data_(std::move(data)),
          errorText_(std::move(errorText)) {}

    const std::shared_ptr<HttpRequest>& getHttpRequest() const { return request_; }

    // True when the transfer completed and the server answered with a 2xx
    // status.
    bool isSucceed() const { return succeed_; }

    // The server's HTTP status; 0 when no answer arrived.
    long getResponseCode() const { return responseCode_; }

    // libcurl's result code (CURLcode); 0 when the transfer itself completed,
    // even if the status was not 2xx.
    int getErrorCode() const { return errorCode_; }

    // The body as received (also for non-2xx answers).
    const std::vector<char>& getResponseData() const { return data_; }
    std::string getResponseDataString() const { return std::string(data_.begin(), data_.end()); }

    // Empty on success; otherwise libcurl's message or "HTTP status <code>".
    const std::string& getErrorBuffer() const { return errorText_; }

private:
    std::shared_ptr<HttpRequest> request_;
    bool succeed_;
    long responseCode_;
    int errorCode_;
    std::vector<char> data_;
    std::string errorText_;
};

}  // namespace engine
