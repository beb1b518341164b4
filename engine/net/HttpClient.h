// Asynchronous HTTP client. send() hands a request to a pool of worker
// threads; the response is queued on MainThreadQueue and the request's
// callback runs on the main thread at the start of a frame. Each transfer
// counts as in flight (MainThreadQueue::beginTransfer) from send() until its
// response is delivered or it is cancelled, so the headless host paces frames
// to wall time meanwhile.
//
// Callbacks: an object that a callback refers to and that may be destroyed
// before the response arrives must cancel its requests first (cancel() with
// the id from send(), or cancelTag()). After a cancel on the main thread the
// callback never runs; the transfer is aborted in the background.
//
// send, cancel, cancelTag and the setters belong to the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "engine/net/TransferOptions.h"
#include "engine/net/WorkerPool.h"

namespace engine {

class HttpClient {
public:
    static HttpClient* getInstance();

    // Starts the request; returns its id (never 0), or 0 for a null request.
    uint64_t send(const std::shared_ptr<HttpRequest>& request);

    // Drops the pending request with this id, or every pending request with
    // this tag. Unknown ids and tags are ignored.
    void cancel(uint64_t id);
    void cancelTag(const std::string& tag);

    // Requests sent and neither delivered nor cancelled.
    size_t pendingCount() const;

    // Limits for requests sent from now on.
    void setTimeoutForConnect(long seconds) { options_.connectTimeoutSeconds = seconds; }
    long getTimeoutForConnect() const { return options_.connectTimeoutSeconds; }
    // A transfer fails when less than one byte per second arrives for this long.
    void setStallTimeout(long seconds) { options_.lowSpeedTimeSeconds = seconds; }
    long getStallTimeout() const { return options_.lowSpeedTimeSeconds; }

    ~HttpClient();

private:
    struct Job;
    struct Pending {
        std::shared_ptr<Job> job;
        std::shared_ptr<HttpRequest> request;  // released on the main thread only
    };

    HttpClient();
    void perform(const std::shared_ptr<Job>& job);
    void deliver(const std::shared_ptr<Job>& job);

    TransferOptions options_;
    mutable std::mutex mutex_;
    std::unordered_map<uint64_t, Pending> pending_;
    uint64_t nextId_ = 1;
    std::atomic<bool> shuttingDown_{false};
    WorkerPool pool_;  // last: joined before the members above go away
};

}  // namespace engine
