// A real HTTP server on 127.0.0.1 for tests and benchmarks, with ready-made
// routes for the usual faults: plain bodies, error statuses, redirects, bodies
// cut short and stalled transfers. Add the routes, then start(). Handlers run
// on the server's own threads, so what they share with the test is either
// immutable or locked. Also RefusedPort: a loopback port where nothing listens.
//
// Test programs that use it under ThreadSanitizer link
// tests/support/TsanHttplibSuppressions.h into one source file (see there).
#pragma once

// Build the declarations the way Debian's libcpp-httplib was compiled, so the
// structures match the library's.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace rbtest {

class LoopbackServer {
public:
    // Binds a free port at once, so url() works before start().
    LoopbackServer() { port_ = server_.bind_to_any_port("127.0.0.1"); }

    // Starts serving. Routes are added before this: the server's threads read
    // them without a lock.
    bool start() {
        if (port_ <= 0 || thread_.joinable()) return ok();
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        for (int i = 0; i < 2500 && !server_.is_running(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return ok();
    }

    ~LoopbackServer() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return port_ > 0 && server_.is_running(); }
    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // For routes of one's own.
    httplib::Server& http() { return server_; }

    // 200 with this body, served without copying it per request (the string
    // must outlive the server).
    void serveBody(const std::string& path, const std::string* body) {
        server_.Get(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         const size_t chunk = std::min<size_t>(length, 1 << 20);
                                         return sink.write(body->data() + offset, chunk);
                                     });
        });
    }

    void serveBody(const std::string& path, std::string body) {
        server_.Get(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/octet-stream");
        });
    }

    // 200 with this body, sent in pieces of pieceSize bytes with a pause
    // before every piece but the first.
    void servePieces(const std::string& path, std::string body, size_t pieceSize,
                     std::chrono::milliseconds pause) {
        server_.Get(path, [body, pieceSize, pause](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(
                body.size(), "application/octet-stream",
                [body, pieceSize, pause](size_t offset, size_t, httplib::DataSink& sink) {
                    if (offset > 0) std::this_thread::sleep_for(pause);
                    const size_t n = std::min(pieceSize, body.size() - offset);
                    return sink.write(body.data() + offset, n);
                });
        });
    }

    void serveStatus(const std::string& path, int status, std::string body = "error page") {
        server_.Get(path, [status, body](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            res.set_content(body, "text/plain");
        });
    }

    void serveRedirect(const std::string& path, const std::string& target) {
        server_.Get(path, [this, target](const httplib::Request&, httplib::Response& res) {
            res.set_redirect(url(target));
        });
    }

    // Announces declared bytes, sends the first `sent`, then drops the connection.
    void serveTruncated(const std::string& path, size_t declared, size_t sent) {
        server_.Get(path, [declared, sent](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(declared, "application/octet-stream",
                                     [sent](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset >= sent) return false;
                                         const std::string part(sent - offset, 'x');
                                         return sink.write(part.data(), part.size());
                                     });
        });
    }

    // Announces declared bytes, sends the first `sent`, then goes silent until
    // the server stops.
    void serveStall(const std::string& path, size_t declared, size_t sent) {
        server_.Get(path, [this, declared, sent](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(declared, "application/octet-stream",
                                     [this, sent](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < sent) {
                                             const std::string part(sent - offset, 'x');
                                             return sink.write(part.data(), part.size());
                                         }
                                         waitUntilStopping();
                                         return false;
                                     });
        });
    }

    // Blocks the calling handler until the server is being destroyed.
    void waitUntilStopping() {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stopping_; });
    }

private:
    httplib::Server server_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
};

// A loopback port bound but not listening: connecting is refused, and no
// other process can take the port while this object lives.
class RefusedPort {
public:
    RefusedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof(addr);
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port_ = ntohs(addr.sin_port);
        }
    }
    ~RefusedPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace rbtest
