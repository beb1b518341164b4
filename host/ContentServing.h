// --serve-content DIR: the local content server in this process. It serves
// DIR on a free loopback port with a signing key of its own (the CDN key for
// every path; below "gequ/" also the page keys the game may sign song files
// with), answers the time query, and the game's deployment settings point at
// it. It stops when the object goes, after the game.
#pragma once

#include <memory>
#include <string>

namespace rbtools {
class ContentServer;
}

namespace host {

struct HostOptions;

class ContentServing {
public:
    ContentServing();
    ~ContentServing();
    ContentServing(const ContentServing&) = delete;
    ContentServing& operator=(const ContentServing&) = delete;

    // Starts the server on options->serveContent and sets the content and
    // time addresses and the CDN key of *options (a key given with --cdn-key
    // or the environment is used as it is; otherwise a new random one). False
    // with a message when the folder cannot be served.
    bool start(HostOptions* options, std::string* error);
    std::string baseUrl() const;

private:
    std::unique_ptr<rbtools::ContentServer> server_;
};

}  // namespace host
