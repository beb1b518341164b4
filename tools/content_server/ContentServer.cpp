/*
 * Serves files over HTTP to callers that sign their requests. Each GET goes through the time path
 * check, the split into time, signature and path, the key match, the age check and the file
 * lookup; whatever passes is sent by one answering routine, which also applies injected faults.
 * Control calls and handler threads share the keys, faults, records and clock under one mutex,
 * while the root, prefix and time path are settled before the listening thread starts and are then
 * read without it. Stopping first wakes stalled answers, then joins the thread.
 */
#include "tools/content_server/ContentServer.h"

// Match the build of Debian's libcpp-httplib so the structures agree.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>
#include <openssl/crypto.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "tools/content_server/ContentSignature.h"
#include "tools/content_server/PathGuard.h"

namespace rbtools {

namespace {

// The scope is compared as a plain string prefix, not by path segment: "gequ" also covers
// "gequ2/a.mp3", while "gequ/" does not.
struct SigningKey {
    std::string key;
    std::string scope;
};

// A plan together with what is left of it. Failures are used up first, and only then does
// shapedLeft begin to count down; at 0 the body is no longer shaped, but the entry stays in the
// map.
struct FaultState {
    FaultPlan plan;
    int failuresLeft = 0;
    int shapedLeft = -1;  // negative: every request
};

// What a request that is about to be served gets from its fault.
struct FaultAction {
    // The defaults mean "serve normally". For cutBytes, 0 is a real cut that sends no body at all,
    // so "no cut" has to be negative.
    int failStatus = 0;
    double stallSeconds = 0;
    bool stallBeforeHeaders = false;
    long long cutBytes = -1;
    std::string name;
};

// Upper-case digits are refused, so a signature in capitals counts as malformed even if its value
// would match.
bool isLowerHex32(const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The extension counts only when its dot comes after the last slash: "v1.mp3/readme" has none and
// falls back to the generic type. The lookup is case-sensitive, so "A.MP3" falls back too.
std::string contentType(const std::string& path) {
    static const std::map<std::string, std::string> kTypes = {{"html", "text/html; charset=utf-8"},
                                                              {"json", "application/json"},
                                                              {"csv", "text/csv; charset=utf-8"},
                                                              {"mp3", "audio/mpeg"},
                                                              {"png", "image/png"},
                                                              {"jpg", "image/jpeg"},
                                                              {"xml", "application/xml"},
                                                              {"txt", "text/plain; charset=utf-8"}};
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        auto it = kTypes.find(path.substr(dot + 1));
        if (it != kTypes.end()) return it->second;
    }
    return "application/octet-stream";
}

bool readWholeFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file still succeeds: inserting no characters sets the fail bit on buffer, not the
    // bad bit on in, and the caller gets an empty string.
    if (in.bad()) return false;
    *out = buffer.str();
    return true;
}

// The last form is an IPv4 loopback address as an IPv6 socket reports it. Strings shorter than the
// compared part simply differ.
bool isLoopbackPeer(const std::string& addr) {
    return addr.compare(0, 4, "127.") == 0 || addr == "::1" || addr.compare(0, 11, "::ffff:127.") == 0;
}

// Turns "cdn" into "/cdn/" and both "" and "/" into "/". The front is handled first, so the string
// is not empty when back() is read.
std::string normalisePrefix(std::string prefix) {
    if (prefix.empty() || prefix.front() != '/') prefix.insert(prefix.begin(), '/');
    if (prefix.back() != '/') prefix.push_back('/');
    return prefix;
}

// Takes only printable ASCII without the characters that end, escape or split a URL path. httplib
// decodes a request's path before the handlers see it, so a '%' in the configured text would not
// compare equal to what arrives.
bool isValidUrlPath(const std::string& p) {
    if (p.find("//") != std::string::npos) return false;
    for (unsigned char c : p) {
        if (c <= ' ' || c >= 0x7f || c == '?' || c == '#' || c == '\\' || c == '%') return false;
    }
    return p.find("/../") == std::string::npos && p.find("/./") == std::string::npos;
}

}  // namespace

// The handlers run on httplib's threads and reach this object through captured pointers, so it
// must outlive the listening thread. The fields from the mutex down are shared with the control
// methods and are read and written under it.
struct ContentServer::Impl {
    explicit Impl(ContentServerConfig c) : config(std::move(c)) {}

    ContentServerConfig config;
    std::string canonicalRoot;
    httplib::Server http;
    std::thread thread;
    int port = -1;
    bool started = false;

    mutable std::mutex mutex;
    // Signalled when stopping becomes true; stall() is what waits on it.
    std::condition_variable wake;
    bool stopping = false;
    std::vector<SigningKey> keys;
    std::map<std::string, FaultState> faults;
    std::vector<RequestRecord> records;
    std::function<void(const RequestRecord&)> observer;
    int windowMinutes = 30;
    bool clockSet = false;
    bool clockFrozen = false;
    std::int64_t clockBaseMillis = 0;
    std::chrono::steady_clock::time_point clockSetAt;

    // The caller must hold the mutex, which is not recursive. A running set clock is measured with
    // the steady clock, so changes to the system time do not move it: set to 1000 s, it reads
    // 1,002,500 ms two and a half seconds later.
    std::int64_t nowMillisLocked() const {
        if (!clockSet) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                .count();
        }
        if (clockFrozen) return clockBaseMillis;
        return clockBaseMillis + std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - clockSetAt)
                                     .count();
    }

    void record(const httplib::Request& req, const std::string& path, int status, const std::string& fault,
                const std::string& reason) {
        RequestRecord r{req.method, req.path, path, status, fault, reason};
        // The observer is copied under the lock and called after it is released, so it may call
        // back into methods that take the mutex, such as requests(). Two handler threads can be
        // inside it at once.
        std::function<void(const RequestRecord&)> notify;
        {
            std::lock_guard<std::mutex> lock(mutex);
            records.push_back(r);
            notify = observer;
        }
        if (notify) notify(r);
    }

    // Consumes one step of the fault for this path (or of "*" for content).
    FaultAction takeFault(const std::string& path, bool content) {
        std::lock_guard<std::mutex> lock(mutex);
        // A path's own entry hides "*" even when it is used up; only removing it brings the
        // wildcard back. The time path passes content as false, so "*" does not touch it.
        auto it = faults.find(path);
        if (it == faults.end() && content) it = faults.find("*");
        FaultAction action;
        if (it == faults.end()) return action;
        FaultState& state = it->second;
        // Failures come before shaping. With two failures and one shaped answer planned, requests
        // one and two fail, the third is stalled or cut, and the fourth is served normally.
        if (state.failuresLeft > 0) {
            --state.failuresLeft;
            action.failStatus = state.plan.failStatus;
            action.name = "fail";
            return action;
        }
        if (!state.plan.shapesBody() || state.shapedLeft == 0) return action;
        // A negative count is left alone and so never runs out.
        if (state.shapedLeft > 0) --state.shapedLeft;
        action.stallSeconds = state.plan.stallSeconds;
        action.stallBeforeHeaders = state.plan.stallBeforeHeaders;
        action.cutBytes = state.plan.cutBytes;
        if (action.stallSeconds > 0) action.name = action.stallBeforeHeaders ? "stallhead" : "stall";
        // Both effects can apply to one answer, which is then recorded as "stall+cut" or
        // "stallhead+cut".
        if (action.cutBytes >= 0) action.name += action.name.empty() ? "cut" : "+cut";
        return action;
    }

    // Sleeps for the stall unless the server stops first; true when it may go on.
    bool stall(double seconds) {
        // Waiting releases the mutex, so other requests and stop() carry on during a stall. If the
        // server is already stopping, the predicate holds at once and this returns false without
        // sleeping.
        std::unique_lock<std::mutex> lock(mutex);
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::microseconds(static_cast<std::int64_t>(seconds * 1e6));
        return !wake.wait_until(lock, until, [this] { return stopping; });
    }

    // Answers with the body under the fault's action: a failure status, a
    // stall before the headers or before the body, a body cut short.
    void answer(const httplib::Request& req, httplib::Response& res, const std::string& path,
                std::string body, const std::string& type, bool content) {
        const FaultAction action = takeFault(path, content);
        if (action.failStatus) {
            record(req, path, action.failStatus, action.name, "injected failure");
            res.status = action.failStatus;
            res.set_content("injected fault\n", "text/plain");
            return;
        }
        // Recorded before any stall and before the response goes out, so a client that has its
        // answer can already find the entry. The 200 says that the request was accepted, not how
        // much of the body arrived.
        record(req, path, 200, action.name, "");
        if (action.stallSeconds > 0 && action.stallBeforeHeaders && !stall(action.stallSeconds)) {
            res.status = 503;
            res.set_content("stopping\n", "text/plain");
            return;
        }
        res.status = 200;
        // httplib calls the provider after this function has returned, so the lambda must share
        // ownership of the body. The counter is shared as well, because the callable may be copied
        // and every copy must see the same total.
        auto shared = std::make_shared<const std::string>(std::move(body));
        const double bodyStall = action.stallBeforeHeaders ? 0 : action.stallSeconds;
        const long long cut = action.cutBytes;
        auto sent = std::make_shared<long long>(0);
        res.set_content_provider(
            shared->size(), type,
            [this, shared, bodyStall, cut, sent](size_t offset, size_t length, httplib::DataSink& sink) {
                // The headers are already out when the provider is first called, so this stall
                // falls between headers and body. It runs only while nothing has been sent, not
                // before each chunk; returning false breaks off the answer.
                if (*sent == 0 && bodyStall > 0 && !stall(bodyStall)) return false;
                size_t n = std::min<size_t>(length, 64 * 1024);
                // The announced length stays that of the whole body, so the client sees a transfer
                // that ends early. With a cut at 100000 and a larger body, the calls send 65536
                // and 34464 bytes, and the third returns false. The count is of bytes sent, not of
                // the offset, so for a range request the cut is measured from the start of the
                // range.
                if (cut >= 0) {
                    if (*sent >= cut) return false;
                    n = std::min<size_t>(n, static_cast<size_t>(cut - *sent));
                }
                if (n == 0) return false;
                *sent += static_cast<long long>(n);
                return sink.write(shared->data() + offset, n);
            });
    }

    void handleGet(const httplib::Request& req, httplib::Response& res) {
        // Tested before the prefix, because a prefix of "/" would otherwise claim the time path
        // too. This request needs no signature.
        if (req.path == config.timePath) {
            handleTime(req, res);
            return;
        }
        const std::string& prefix = config.prefix;
        // Each refusal is recorded with its exact reason, while the client sees only the status
        // and a general text. Until the content path is known, the full request path is recorded
        // in its place.
        auto refuse = [&](int status, const std::string& path, const std::string& reason) {
            record(req, path, status, "", reason);
            res.status = status;
            res.set_content(status == 403 ? "forbidden\n" : "not found\n", "text/plain");
        };
        if (req.path.compare(0, prefix.size(), prefix) != 0) {
            refuse(404, req.path, "outside prefix");
            return;
        }
        // The remainder has the form T/signature/P. Only the first two slashes split it, so P may
        // hold more of its own: "T/S/gequ/12.mp3" gives the path "gequ/12.mp3". An empty P is
        // refused.
        const std::string rest = req.path.substr(prefix.size());
        const size_t slash1 = rest.find('/');
        const size_t slash2 = slash1 == std::string::npos ? std::string::npos : rest.find('/', slash1 + 1);
        if (slash2 == std::string::npos || slash2 + 1 >= rest.size()) {
            refuse(404, req.path, "not a signed path");
            return;
        }
        const std::string t = rest.substr(0, slash1);
        const std::string signature = rest.substr(slash1 + 1, slash2 - slash1 - 1);
        const std::string path = rest.substr(slash2 + 1);
        std::int64_t signedMinute = 0;
        if (!parseSigningTime(t, &signedMinute) || !isLowerHex32(signature)) {
            refuse(403, path, "malformed signature");
            return;
        }
        std::vector<std::string> candidates;
        std::int64_t serverMinute = 0;
        int window = 0;
        {
            // Keys, clock and window are read under one lock, so a request is judged against a
            // single state even if a setter runs meanwhile. The keys are copied so that hashing
            // happens outside the lock.
            std::lock_guard<std::mutex> lock(mutex);
            for (const SigningKey& k : keys) {
                if (path.compare(0, k.scope.size(), k.scope) == 0) candidates.push_back(k.key);
            }
            const std::int64_t shifted = nowMillisLocked() / 1000 + kSigningOffsetSeconds;
            // Division truncates toward zero, so negative values are shifted to round down: 125
            // gives minute 2, and -61 becomes -120 and gives -2.
            serverMinute = (shifted >= 0 ? shifted : shifted - 59) / 60;
            window = windowMinutes;
        }
        bool signed_ = false;
        // One matching key is enough, and the loop does not stop at it. With no key in scope the
        // list is empty and the request ends as a bad signature.
        for (const std::string& key : candidates) {
            const std::string expected = contentSignature(key, t, path);
            // Constant time, so the answer's timing tells nothing of the signature.
            if (expected.size() == signature.size() &&
                CRYPTO_memcmp(expected.data(), signature.data(), expected.size()) == 0) {
                signed_ = true;
            }
        }
        if (!signed_) {
            refuse(403, path, "bad signature");
            return;
        }
        // The window applies in both directions and includes its edge: at 30, a distance of 30
        // minutes passes and 31 is refused. As the signature was checked first, "stale time" means
        // that it did match.
        const std::int64_t distance =
            signedMinute > serverMinute ? signedMinute - serverMinute : serverMinute - signedMinute;
        if (distance > window) {
            refuse(403, path, "stale time");
            return;
        }
        // Reached only by signed requests, so the 404s from here on tell unsigned callers nothing
        // about which files exist. The text is checked before the file system is consulted.
        if (!isPlainRelativePath(path)) {
            refuse(404, path, "unsafe path");
            return;
        }
        const std::string file = resolveBelowRoot(canonicalRoot, path);
        std::string body;
        if (file.empty() || !readWholeFile(file, &body)) {
            refuse(404, path, "not found");
            return;
        }
        answer(req, res, path, std::move(body), contentType(path), true);
    }

    // The web-time answer the game reads: data.t holds milliseconds since 1970.
    void handleTime(const httplib::Request& req, httplib::Response& res) {
        std::int64_t millis = 0;
        {
            // The lock must end before answer() is called, since takeFault() and record() take the
            // same mutex.
            std::lock_guard<std::mutex> lock(mutex);
            millis = nowMillisLocked();
        }
        // The number is written as a JSON string, not as a JSON number.
        std::string body = "{\"data\":{\"t\":\"" + std::to_string(millis) + "\"}}";
        answer(req, res, config.timePath, std::move(body), "application/json", false);
    }

    void handleAdmin(const httplib::Request& req, httplib::Response& res) {
        // Checked before the command is looked at. Admin requests are not recorded, so reading the
        // list does not change it.
        if (!isLoopbackPeer(req.remote_addr)) {
            res.status = 403;
            res.set_content("forbidden\n", "text/plain");
            return;
        }
        const std::string command = req.path.substr(std::string("/_admin/").size());
        if (req.method == "POST" && command == "fault") {
            std::string path, error;
            FaultPlan plan;
            // Line ends at the end of the body are dropped before parsing, so text piped from a
            // shell command works as it is.
            std::string text = req.body;
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
            if (!parseFaultPlan(text, &path, &plan, &error)) {
                res.status = 400;
                res.set_content(error + "\n", "text/plain");
                return;
            }
            // Called without the lock, because setFault() takes it itself.
            setFault(path, plan);
        } else if (req.method == "POST" && command == "clear-faults") {
            std::lock_guard<std::mutex> lock(mutex);
            faults.clear();
        } else if (req.method == "POST" && command == "clear-requests") {
            std::lock_guard<std::mutex> lock(mutex);
            records.clear();
        } else if (req.method == "GET" && command == "requests") {
            res.set_content(requestsJson(), "application/json");
            return;
        } else {
            res.status = 404;
            res.set_content("unknown admin command\n", "text/plain");
            return;
        }
        res.set_content("ok\n", "text/plain");
    }

    std::string requestsJson() const {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        // Held until the text is complete, so the array is one consistent state of the list;
        // record() waits meanwhile.
        std::lock_guard<std::mutex> lock(mutex);
        w.StartArray();
        for (const RequestRecord& r : records) {
            w.StartObject();
            w.Key("method");
            // The length is passed explicitly, so a NUL byte inside a string is escaped by the
            // writer instead of ending it.
            w.String(r.method.c_str(), static_cast<rapidjson::SizeType>(r.method.size()));
            w.Key("target");
            w.String(r.target.c_str(), static_cast<rapidjson::SizeType>(r.target.size()));
            w.Key("path");
            w.String(r.path.c_str(), static_cast<rapidjson::SizeType>(r.path.size()));
            w.Key("status");
            w.Int(r.status);
            w.Key("fault");
            w.String(r.fault.c_str(), static_cast<rapidjson::SizeType>(r.fault.size()));
            w.Key("reason");
            w.String(r.reason.c_str(), static_cast<rapidjson::SizeType>(r.reason.size()));
            w.EndObject();
        }
        w.EndArray();
        return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
    }

    void setFault(const std::string& path, const FaultPlan& plan) {
        std::lock_guard<std::mutex> lock(mutex);
        FaultState state;
        state.plan = plan;
        state.failuresLeft = plan.failTimes;
        // All negative counts become -1, meaning no limit, while 0 means that no answer is shaped.
        // The new state replaces the old one whole, so leftover counts do not carry over.
        state.shapedLeft = plan.times < 0 ? -1 : plan.times;
        faults[path] = state;
    }
};

ContentServer::ContentServer(ContentServerConfig config) : impl_(std::make_unique<Impl>(std::move(config))) {
    impl_->config.prefix = normalisePrefix(impl_->config.prefix);
    impl_->windowMinutes = impl_->config.windowMinutes;
}

ContentServer::~ContentServer() {
    // Joins the listening thread before impl_ is destroyed, because the handlers still point into
    // it until then.
    stop();
}

bool ContentServer::start(int port, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    Impl& d = *impl_;
    // The checks down to the port range leave started unset, so start() may be called again after
    // one of them fails, for example with another port.
    if (d.started) return fail("a content server starts only once");
    d.canonicalRoot = canonicalDirectory(d.config.root);
    if (d.canonicalRoot.empty()) return fail("root '" + d.config.root + "' is not a directory");
    if (!isValidUrlPath(d.config.prefix))
        return fail("prefix '" + d.config.prefix + "' is not a plain URL path");
    // A lone "/" is too short to be accepted. Paths below "/_admin/" are refused even with admin
    // off, since the admin routes would take them first when it is on.
    if (d.config.timePath.size() < 2 || d.config.timePath.front() != '/' ||
        !isValidUrlPath(d.config.timePath) || d.config.timePath.compare(0, 8, "/_admin/") == 0) {
        return fail("time path '" + d.config.timePath + "' is not a plain URL path");
    }
    if (port < 0 || port > 65535) return fail("port " + std::to_string(port) + " is out of range");
    // Set before binding, so a failed bind also uses up the object.
    d.started = true;

    // Routes are tried in the order registered: the admin routes first.
    if (d.config.admin) {
        auto admin = [this](const httplib::Request& req, httplib::Response& res) {
            impl_->handleAdmin(req, res);
        };
        d.http.Get("/_admin/.*", admin);
        d.http.Post("/_admin/.*", admin);
    }
    d.http.Get(".*",
               [this](const httplib::Request& req, httplib::Response& res) { impl_->handleGet(req, res); });
    // SO_REUSEADDR only: httplib's default SO_REUSEPORT would let a second
    // server share a port that is in use and take part of its requests.
    d.http.set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    // Binding happens here, not on the new thread, so that start() can report a failure and the
    // port number is known before it returns.
    if (port == 0) {
        d.port = d.http.bind_to_any_port("127.0.0.1");
    } else {
        d.port = d.http.bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (d.port <= 0) {
        d.port = -1;
        return fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        // A stop() made before start() leaves the flag set, which would end every stall at once.
        d.stopping = false;
    }
    d.thread = std::thread([this] { impl_->http.listen_after_bind(); });
    // Waits at most about five seconds, 2500 steps of 2 ms, and ends as soon as the listening loop
    // reports that it runs.
    for (int i = 0; i < 2500 && !d.http.is_running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!d.http.is_running()) {
        stop();
        return fail("the server did not start");
    }
    return true;
}

// The flag and the wake-up come first: joining waits for handlers in progress, and a stalled one
// would otherwise hold it for the rest of its stall. Setting the flag under the mutex keeps a
// handler that is just about to wait from missing the signal. A second call finds no thread left
// to join.
void ContentServer::stop() {
    Impl& d = *impl_;
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        d.stopping = true;
    }
    d.wake.notify_all();
    d.http.stop();
    if (d.thread.joinable()) d.thread.join();
}

int ContentServer::port() const {
    // It is -1 until start() has bound a port, and it keeps its value after stop(), so the URLs
    // below are meaningful only after a successful start.
    return impl_->port;
}

std::string ContentServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + impl_->config.prefix;
}

std::string ContentServer::timeUrl() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port) + impl_->config.timePath;
}

// Keys add up: several may cover the same path, and a signature by any one of them is accepted.
void ContentServer::addKey(const std::string& key, const std::string& scope) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->keys.push_back(SigningKey{key, scope});
}

void ContentServer::clearKeys() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Until a key is added again, every signed content request is refused with 403; the time path
    // still answers.
    impl_->keys.clear();
}

void ContentServer::setWindowMinutes(int minutes) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Negative values become 0, which accepts only the server's current minute.
    impl_->windowMinutes = std::max(0, minutes);
}

// Also restarts a clock that was set before, since the base and the starting point are replaced
// together.
void ContentServer::setClock(std::int64_t epochSeconds, bool frozen) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->clockSet = true;
    impl_->clockFrozen = frozen;
    impl_->clockBaseMillis = epochSeconds * 1000;
    impl_->clockSetAt = std::chrono::steady_clock::now();
}

void ContentServer::useSystemClock() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->clockSet = false;
}

std::int64_t ContentServer::nowMillis() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->nowMillisLocked();
}

std::int64_t ContentServer::nowSeconds() const {
    const std::int64_t ms = nowMillis();
    // Rounds down for negative times as well: -1500 ms gives -2 s, where plain division would give
    // -1.
    return ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
}

void ContentServer::setFault(const std::string& path, const FaultPlan& fault) {
    impl_->setFault(path, fault);
}

void ContentServer::clearFault(const std::string& path) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The path falls back to the "*" fault, if there is one. Clearing "*" itself leaves the faults
    // set for single paths.
    impl_->faults.erase(path);
}

void ContentServer::clearFaults() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->faults.clear();
}

std::vector<RequestRecord> ContentServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Returns a copy, so the caller can go through it while new requests are recorded. The list
    // grows until it is cleared.
    return impl_->records;
}

void ContentServer::clearRequests() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->records.clear();
}

// An empty function turns notification off. A handler that has already copied the old observer may
// still call it after this returns, so what it refers to must live on until then. The observer
// must not call stop(), which would wait for the very handler it runs in.
void ContentServer::setRequestObserver(std::function<void(const RequestRecord&)> observer) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->observer = std::move(observer);
}

std::string ContentServer::signedUrl(const std::string& key, const std::string& path) const {
    // The normalised prefix ends in '/', so the signed part is appended directly. The time is
    // taken from the server's own clock, so the URL goes stale once that clock moves beyond the
    // window.
    return baseUrl() + signedContentPath(key, nowSeconds(), path);
}

}  // namespace rbtools
