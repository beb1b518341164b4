#include "engine/net/HttpClient.h"

#include <curl/curl.h>

#include <utility>
#include <vector>

#include "engine/net/CurlEasy.h"
#include "engine/net/MainThreadQueue.h"

namespace engine {

namespace {

constexpr size_t kWorkers = 4;

// The response body as it arrives, up to the request's limit.
struct BodySink {
    std::vector<char> data;
    size_t limit = 0;
    bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (bytes > sink->limit - sink->data.size()) {
        // Taking less than offered ends the transfer with a write error.
        sink->tooLarge = true;
        return 0;
    }
    sink->data.insert(sink->data.end(), data, data + bytes);
    return bytes;
}

}  // namespace

// What a worker needs, copied from the request when it is sent, and what it
// found. The request itself stays with the main thread, so that whatever its
// callback holds is never released on a worker.
struct HttpClient::Job {
    uint64_t id = 0;
    std::string url;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string tag;
    std::vector<std::string> headers;
    std::vector<char> body;
    TransferOptions options;
    std::atomic<bool> cancelled{false};

    CURLcode code = CURLE_ABORTED_BY_CALLBACK;
    long status = 0;
    BodySink response;
    std::string errorText;
};

HttpClient* HttpClient::getInstance() {
    // The queue is made first so that it outlives the client at exit.
    MainThreadQueue::getInstance();
    static HttpClient instance;
    return &instance;
}

HttpClient::HttpClient() : pool_(kWorkers) {}

HttpClient::~HttpClient() {
    shuttingDown_.store(true);
    // pool_ is destroyed first among the members: it joins the workers, whose
    // transfers end at the next abort check.
}

uint64_t HttpClient::send(const std::shared_ptr<HttpRequest>& request) {
    if (!request) return 0;
    auto job = std::make_shared<Job>();
    job->url = request->getUrl();
    job->type = request->getRequestType();
    job->tag = request->getTag();
    job->headers = request->getHeaders();
    job->body = request->getRequestData();
    job->response.limit = request->getMaxResponseSize();
    job->options = options_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job->id = nextId_++;
        pending_[job->id] = Pending{job, request};
    }
    MainThreadQueue::getInstance()->beginTransfer();
    pool_.submit([this, job] { perform(job); });
    return job->id;
}

void HttpClient::cancel(uint64_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = pending_.find(id);
    if (it == pending_.end()) return;
    it->second.job->cancelled.store(true);
    pending_.erase(it);
}

void HttpClient::cancelTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.job->tag == tag) {
            it->second.job->cancelled.store(true);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

size_t HttpClient::pendingCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pending_.size();
}

void HttpClient::perform(const std::shared_ptr<Job>& job) {
    if (!job->cancelled.load() && !shuttingDown_.load()) {
        CurlEasy easy(job->options, &job->cancelled, &shuttingDown_);
        CURL* curl = easy.get();
        curl_slist* headers = nullptr;
        if (curl) {
            curl_easy_setopt(curl, CURLOPT_URL, job->url.c_str());
            curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &appendBody);
            curl_easy_setopt(curl, CURLOPT_WRITEDATA, &job->response);
            // A length announced beyond the limit fails before any byte is kept.
            curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job->response.limit));
            if (job->type == HttpRequest::Type::POST) {
                curl_easy_setopt(curl, CURLOPT_POST, 1L);
                curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                                 static_cast<curl_off_t>(job->body.size()));
                curl_easy_setopt(curl, CURLOPT_POSTFIELDS, job->body.data());
            }
            for (const auto& line : job->headers) headers = curl_slist_append(headers, line.c_str());
            if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        }
        job->code = easy.perform();
        job->status = easy.responseCode();
        if (job->response.tooLarge || job->code == CURLE_FILESIZE_EXCEEDED) {
            job->code = CURLE_FILESIZE_EXCEEDED;
            job->errorText = "response larger than " + std::to_string(job->response.limit) + " bytes";
            job->response.data.clear();
        } else if (job->code != CURLE_OK) {
            job->errorText = easy.errorText(job->code);
        } else if (job->status < 200 || job->status >= 300) {
            job->errorText = "HTTP status " + std::to_string(job->status);
        }
        curl_slist_free_all(headers);
    }

    // A cancelled job is not delivered and leaves the in-flight count here.
    // Otherwise the delivery does that, also when it is cancelled after posting.
    if (job->cancelled.load() || shuttingDown_.load()) {
        MainThreadQueue::getInstance()->endTransfer();
        return;
    }
    MainThreadQueue::getInstance()->post([this, job] { deliver(job); });
}

void HttpClient::deliver(const std::shared_ptr<Job>& job) {
    MainThreadQueue::getInstance()->endTransfer();
    std::shared_ptr<HttpRequest> request;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = pending_.find(job->id);
        if (it == pending_.end()) return;  // cancelled
        request = std::move(it->second.request);
        pending_.erase(it);
    }
    const bool succeed = job->code == CURLE_OK && job->status >= 200 && job->status < 300;
    auto response = std::make_shared<HttpResponse>(request, succeed, job->status, static_cast<int>(job->code),
                                                   std::move(job->response.data), std::move(job->errorText));
    // A copy, so that the callback may reset the request's callback or drop
    // the last reference to its owner.
    HttpRequest::Callback callback = request->getResponseCallback();
    if (callback) callback(this, response);
}

}  // namespace engine
