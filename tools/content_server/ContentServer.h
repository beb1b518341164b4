// A local HTTP content server that answers the game's signed requests: it
// serves the files below one root directory at
//
//   http://127.0.0.1:PORT + prefix + T + "/" + md5hex(key + T + "/" + P) + "/" + P
//
// checking the signature against its keys (403 when none matches) and T
// against its own clock (403 when more than the window away), and refusing
// paths that leave the root (404). It also answers the web-time query at its
// own path, can inject faults per served path, and records every request.
// It listens on 127.0.0.1 only. All methods are thread-safe; handlers run on
// the server's own threads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/content_server/FaultPlan.h"
#include "tools/content_server/RequestRecord.h"

namespace rbtools {

struct ContentServerConfig {
    std::string root;                // directory served
    std::string prefix = "/";        // path of the base URL; normalised to "/.../"
    std::string timePath = "/time";  // where the web-time answer is served
    int windowMinutes = 30;          // accepted distance of T from the server's clock
    bool admin = false;              // serve /_admin/... (loopback peers only)
};

class ContentServer {
public:
    explicit ContentServer(ContentServerConfig config);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    // Binds 127.0.0.1:port (0 = a free port) and serves on a thread of its
    // own; once per object. False with a message in *error when the root is
    // not a directory, the prefix or time path is malformed, or the port
    // cannot be bound.
    bool start(int port = 0, std::string* error = nullptr);
    // Wakes stalled answers and stops; also done by the destructor.
    void stop();

    int port() const;
    std::string baseUrl() const;  // "http://127.0.0.1:PORT" + prefix
    std::string timeUrl() const;  // "http://127.0.0.1:PORT" + time path

    // A key accepted for the content paths that begin with scope ("" = all).
    void addKey(const std::string& key, const std::string& scope = std::string());
    void clearKeys();

    void setWindowMinutes(int minutes);

    // The server's clock: the system clock unless set. A set clock starts at
    // epochSeconds and advances with real time, or stays put when frozen.
    void setClock(std::int64_t epochSeconds, bool frozen);
    void useSystemClock();
    std::int64_t nowMillis() const;
    std::int64_t nowSeconds() const;

    // Faults by served path: a content path P ("gequ/12.mp3"), the time path
    // ("/time"), or "*" for every content path without a fault of its own.
    // Setting a path's fault replaces the one it had and restarts its counts.
    void setFault(const std::string& path, const FaultPlan& fault);
    void clearFault(const std::string& path);
    void clearFaults();

    std::vector<RequestRecord> requests() const;
    void clearRequests();
    // Called with each record as it is made, on the server's threads.
    void setRequestObserver(std::function<void(const RequestRecord&)> observer);

    // The full URL of a signed request for path P at the server's clock.
    std::string signedUrl(const std::string& key, const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace rbtools
