// rb_content_server: serves a content directory to the game at its signed
// paths on 127.0.0.1 until interrupted. See README.md beside this file.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/content_server/ContentServer.h"
#include "tools/content_server/ServerOptions.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    rbtools::ServerOptions options;
    std::string error;
    auto env = [](const std::string& name) {
        const char* v = std::getenv(name.c_str());
        return std::string(v ? v : "");
    };
    if (!rbtools::parseServerOptions(args, env, &options, &error)) {
        std::fprintf(stderr, "rb_content_server: %s\n%s", error.c_str(), rbtools::serverUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(rbtools::serverUsage().c_str(), stdout);
        return 0;
    }

    // Block the stop signals before any server thread exists, so that only
    // sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer must not end the server.
    signal(SIGPIPE, SIG_IGN);

    rbtools::ContentServer server(options.config);
    server.addKey(options.key);
    if (options.pageKey) server.addKey(*options.pageKey, rbtools::kPageKeyScope);
    if (options.clockEpoch) server.setClock(*options.clockEpoch, options.frozenClock);
    for (const auto& fault : options.faults) server.setFault(fault.first, fault.second);
    if (options.verbose) {
        server.setRequestObserver([](const rbtools::RequestRecord& r) {
            std::fprintf(stderr, "%s %s -> %d%s%s%s%s\n", r.method.c_str(), r.target.c_str(), r.status,
                         r.fault.empty() ? "" : " fault ", r.fault.c_str(), r.reason.empty() ? "" : " ",
                         r.reason.c_str());
        });
    }
    if (!server.start(options.port, &error)) {
        std::fprintf(stderr, "rb_content_server: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening on %s\n", server.baseUrl().c_str());
    std::fflush(stdout);

    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
