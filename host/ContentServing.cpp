#include "host/ContentServing.h"

#include <cmath>
#include <random>

#include "engine/base/Clock.h"
#include "host/HostOptions.h"
#include "tools/content_server/ContentServer.h"

namespace host {
namespace {

constexpr int kKeyLength = 32;
// The page keys the game signs song files with: the simulated Java side's
// default answer (no package) and the app's package.
const char* const kPageKeys[] = {"", "cnkelpmoorrhymblast2"};

std::string randomKey() {
    std::random_device device;
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string key;
    for (int i = 0; i < kKeyLength; ++i) key.push_back(static_cast<char>(letter(device)));
    return key;
}

}  // namespace

ContentServing::ContentServing() = default;

ContentServing::~ContentServing() {
    if (server_) server_->stop();
}

bool ContentServing::start(HostOptions* options, std::string* error) {
    rbtools::ContentServerConfig config;
    config.root = options->serveContent;
    config.prefix = "/rb2/";
    server_ = std::make_unique<rbtools::ContentServer>(config);
    if (options->cdnKey.empty()) options->cdnKey = randomKey();
    server_->addKey(options->cdnKey);
    for (const char* key : kPageKeys) server_->addKey(key, "gequ/");
    // The server's clock starts where the game's does; it then runs in real
    // time, and the game's time query mends any drift.
    const double start = options->clockEpoch ? *options->clockEpoch : engine::Clock::now();
    server_->setClock(static_cast<int64_t>(std::floor(start)), false);
    std::string why;
    if (!server_->start(0, &why)) {
        *error = "cannot serve " + options->serveContent + ": " + why;
        server_.reset();
        return false;
    }
    options->contentUrl = server_->baseUrl();
    options->timeUrl = server_->timeUrl();
    return true;
}

std::string ContentServing::baseUrl() const {
    return server_ ? server_->baseUrl() : std::string();
}

}  // namespace host
