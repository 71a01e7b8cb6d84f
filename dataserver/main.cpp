// korvalo_dataserver: the reference data server. Serves the files of a storage
// root under /korvalo/ and answers the scripts under /korvalo/DATA/.

#include "core/server_limits.h"
#include "dataserver/file_ops.h"
#include "dataserver/http_server.h"
#include "dataserver/options.h"
#include "dataserver/service.h"
#include "dataserver/storage.h"
#include "dataserver/users.h"

#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>
#include <thread>

namespace {

// Every connection needs a descriptor; take what the system allows.
std::size_t raiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

int hashPassword() {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (password.empty()) {
        std::fputs("korvalo_dataserver: empty password\n", stderr);
        return 2;
    }
    const std::optional<std::string> hash = korvalo::dataserver::UserTable::hashPassword(password);
    if (!hash) {
        std::fputs("korvalo_dataserver: cannot hash the password\n", stderr);
        return 1;
    }
    std::printf("%s\n", hash->c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvalo::dataserver;

    const ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (parsed.hashPassword)
        return hashPassword();
    if (!parsed.options) {
        std::fprintf(stderr, "korvalo_dataserver: %s\n%s", parsed.error.c_str(), usageText().c_str());
        return 2;
    }
    const ServerOptions& options = *parsed.options;

    setKernelCopy(!options.copyByRead);
    Storage storage(options.root);
    std::string error;
    if (!storage.open(error)) {
        std::fprintf(stderr, "korvalo_dataserver: %s\n", error.c_str());
        return 2;
    }
    UserTable users;
    if (!options.usersFile.empty() && !users.load(options.usersFile, error)) {
        std::fprintf(stderr, "korvalo_dataserver: %s\n", error.c_str());
        return 2;
    }
    const Recovery recovery = storage.recover();
    if (recovery.temporaryFilesRemoved > 0 || recovery.tornTailsCut > 0)
        std::fprintf(stderr, "korvalo_dataserver: removed %d temporary files, cut %d torn lines\n",
                     recovery.temporaryFilesRemoved, recovery.tornTailsCut);

    // SIGINT and SIGTERM are taken by the main thread with sigtimedwait; blocking them
    // before any other thread starts keeps them away from the other threads. A closed
    // log pipe must not end the server, nor a file-size limit: a write beyond it fails
    // (EFBIG) like one on a full disk, and the request is answered as failed.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    HttpServerSettings settings;
    settings.address = options.listen;
    settings.port = options.port;
    settings.maxTargetBytes = korvalo::kMaxRequestTargetBytes;
    settings.networkThreads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    const std::size_t descriptors = raiseDescriptorLimit();
    settings.maxConnections = std::min(options.maxConnections, descriptors > 128 ? descriptors - 64 : 64);

    DataService service(storage, stdout, options.usersFile.empty() ? nullptr : &users,
                        options.lowercaseErrorPages ? PageLetters::Small : PageLetters::Capital);
    HttpServer server(settings, service);
    if (!server.listen(error)) {
        std::fprintf(stderr, "korvalo_dataserver: cannot listen on %s port %d: %s\n", options.listen.c_str(),
                     options.port, error.c_str());
        return 1;
    }
    std::printf("korvalo_dataserver listening on %s\n", listenUrl(options.listen, server.port()).c_str());
    std::fflush(stdout);
    server.start();

    int signal = 0;
    while (signal <= 0)
        signal = sigwaitinfo(&stopSignals, nullptr);
    server.stop();
    return 0;
}
