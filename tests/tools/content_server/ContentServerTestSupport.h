// Helpers of the content server tests: a scratch directory tree, a raw HTTP
// GET that sends the target exactly as given, and a libcurl GET with the
// downloader's kind of limits.
#pragma once

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace rbtest {

// Owns one scratch directory and deletes it with everything inside on destruction, which is why
// copying is disabled: a copy would delete the same tree. dir() is empty when the directory could
// not be made, so a test checks it before using path().
class TempTree {
public:
    TempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rb_content_server_XXXXXX").string();
        // mkdtemp replaces the X's in pattern in place, so the name is copied to dir_ only after
        // it succeeds.
        if (::mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~TempTree() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& dir() const { return dir_; }
    std::string path(const std::string& rel) const { return dir_ + "/" + rel; }

    // The unnamed stream closes at the end of its statement, so the content is written out before
    // the call returns.
    void write(const std::string& rel, const std::string& content) const {
        const std::filesystem::path p = path(rel);
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // The target is stored as given and read relative to the link's own directory: "../secret.txt"
    // at root/leak.txt means secret.txt beside root. The link's parent directory must already
    // exist.
    void symlink(const std::string& target, const std::string& rel) const {
        std::filesystem::create_symlink(target, path(rel));
    }

private:
    std::string dir_;
};

// A status of 0 means that no complete HTTP/1.1 answer head arrived.
struct RawAnswer {
    int status = 0;
    std::string head;
    std::string body;
};

// One GET on a fresh connection with the target sent byte for byte (no client
// normalisation or encoding), read to the end.
inline RawAnswer rawGet(int port, const std::string& target, const std::string& method = "GET",
                        const std::string& body = std::string()) {
    RawAnswer answer;
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return answer;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        // Connection: close asks the server to end the stream after its answer, which is what ends
        // the read loop below.
        const std::string request = method + " " + target +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                                    "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            std::string all;
            char buf[65536];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof(buf), 0)) > 0) all.append(buf, static_cast<size_t>(n));
            const size_t end = all.find("\r\n\r\n");
            if (end != std::string::npos && all.compare(0, 9, "HTTP/1.1 ") == 0) {
                // Skips the nine characters of "HTTP/1.1 "; atoi stops at the next space, so
                // "HTTP/1.1 404 Not Found" gives 404.
                answer.status = std::atoi(all.c_str() + 9);
                answer.head = all.substr(0, end);
                answer.body = all.substr(end + 4);
            }
        }
    }
    ::close(fd);
    return answer;
}

// code tells how the transfer went and status what the server said; a 503 that arrives whole still
// has CURLE_OK. announcedLength stays -1 without a Content-Length.
struct CurlAnswer {
    CURLcode code = CURLE_OK;
    long status = 0;
    curl_off_t announcedLength = -1;
    std::string body;
};

// A GET through libcurl; lowSpeedSeconds > 0 aborts when less than a byte
// per second arrives over that many seconds (how the game's downloader
// notices a stalled server).
inline CurlAnswer curlGet(const std::string& url, long lowSpeedSeconds = 0) {
    CurlAnswer answer;
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.code = CURLE_FAILED_INIT;
        return answer;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    if (lowSpeedSeconds > 0) {
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, lowSpeedSeconds);
    }
    // curl_easy_setopt is variadic, so the plus sign turns the lambda into the plain function
    // pointer libcurl expects.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* out) {
            static_cast<std::string*>(out)->append(data, size * n);
            // Any other count would make libcurl abort the transfer.
            return size * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    answer.code = curl_easy_perform(curl);
    // Read even after a failed transfer, so a body cut short can be compared with its announced
    // length; it must come before the cleanup.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &answer.announcedLength);
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace rbtest
