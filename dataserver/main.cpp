// korvalo_dataserver: the reference data server. Serves the files of a storage
// root under /korvalo/ and answers the scripts under /korvalo/DATA/.

#include "dataserver/options.h"
#include "dataserver/service.h"
#include "dataserver/storage.h"

#include <httplib.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>

namespace {

constexpr std::size_t kWorkerThreads = 32;

} // namespace

int main(int argc, char** argv) {
    using namespace korvalo::dataserver;

    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "korvalo_dataserver: %s\n%s", parsed.error.c_str(), usageText().c_str());
        return 2;
    }
    const ServerOptions& options = *parsed.options;
    struct stat st {};
    if (::stat(options.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "korvalo_dataserver: storage root %s is no folder\n", options.root.c_str());
        return 2;
    }

    // SIGINT and SIGTERM are taken by the main thread with sigtimedwait; blocking them
    // before any other thread starts keeps them away from the worker threads. A closed
    // log pipe must not end the server.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    Storage storage(options.root);
    httplib::Server server;
    server.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // Header and body go out in separate writes; without this every reply would
    // wait for the client's delayed acknowledgement.
    server.set_tcp_nodelay(true);
    installService(server, storage, stdout);

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.listen);
    } else if (!server.bind_to_port(options.listen, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::fprintf(stderr, "korvalo_dataserver: cannot listen on %s port %d\n", options.listen.c_str(),
                     options.port);
        return 1;
    }
    std::printf("korvalo_dataserver listening on %s\n", listenUrl(options.listen, port).c_str());
    std::fflush(stdout);

    std::atomic<bool> finished{false};
    bool served = false;
    std::thread listener([&] {
        served = server.listen_after_bind();
        finished = true;
    });
    bool stopRequested = false;
    bool stopSent = false;
    const timespec tick{0, 100 * 1000 * 1000};
    while (!finished) {
        if (sigtimedwait(&stopSignals, nullptr, &tick) > 0)
            stopRequested = true;
        // stop() only works once the listener runs; a signal that came earlier waits.
        if (stopRequested && !stopSent && server.is_running()) {
            server.stop();
            stopSent = true;
        }
    }
    listener.join();
    if (!served && !stopRequested)
        return 1;
    return 0;
}
