// One HTTP request for HttpClient: URL, method, tag, optional headers and
// body, and the callback that receives the response on the main thread.
//
// HttpClient copies what it needs when the request is sent, so changing a
// request afterwards does not affect that transfer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest {
public:
    enum class Type { GET, POST };

    // The response body is held in memory; a larger one fails the transfer.
    static constexpr size_t kDefaultMaxResponseSize = 16 * 1024 * 1024;

    // Called on the main thread, from MainThreadQueue::drain(), once per send
    // that was not cancelled. The response is never null.
    using Callback = std::function<void(HttpClient* client, const std::shared_ptr<HttpResponse>& response)>;

    static std::shared_ptr<HttpRequest> create() { return std::make_shared<HttpRequest>(); }

    void setUrl(const std::string& url) { url_ = url; }
    const std::string& getUrl() const { return url_; }

    void setRequestType(Type type) { type_ = type; }
    Type getRequestType() const { return type_; }

    // Free text that identifies the request to its owner (HttpClient::cancelTag).
    void setTag(const std::string& tag) { tag_ = tag; }
    const std::string& getTag() const { return tag_; }

    // Extra header lines, each "Name: value".
    void setHeaders(const std::vector<std::string>& headers) { headers_ = headers; }
    const std::vector<std::string>& getHeaders() const { return headers_; }

    // Body of a POST.
    void setRequestData(const char* data, size_t size) { data_.assign(data, data + size); }
    const std::vector<char>& getRequestData() const { return data_; }

    // The largest response body accepted; a larger one ends the transfer as
    // failed ("response larger than N bytes"), with an empty body.
    void setMaxResponseSize(size_t bytes) { maxResponseSize_ = bytes; }
    size_t getMaxResponseSize() const { return maxResponseSize_; }

    void setResponseCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getResponseCallback() const { return callback_; }

private:
    std::string url_;
    Type type_ = Type::GET;
    std::string tag_;
    std::vector<std::string> headers_;
    std::vector<char> data_;
    size_t maxResponseSize_ = kDefaultMaxResponseSize;
    Callback callback_;
};

}  // namespace engine
