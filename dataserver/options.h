#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace korvalo::dataserver {

struct ServerOptions {
    std::string root;
    std::string listen = "127.0.0.1";
    int port = 8470;             // 0 picks a free port
    std::string usersFile;       // HTTP Basic authentication when set
    bool insecurePublic = false; // listen beyond loopback without authentication
    std::size_t maxConnections = 4096;
    // Error pages in small letters ("<html>"), as many web servers write them; only for
    // tests of clients (not in the usage text).
    bool lowercaseErrorPages = false;
    // Files are copied by read and write, as where the kernel cannot copy between them;
    // only for tests of that way (not in the usage text).
    bool copyByRead = false;
};

struct ParsedOptions {
    std::optional<ServerOptions> options; // nothing on an error, for --help and --hash-password
    std::string error;                    // why the arguments were refused
    bool help = false;
    bool hashPassword = false;
};

// Reads "--root DIR [--listen ADDR] [--port N] [--users FILE] [--insecure-public]
// [--max-connections N]" (also "--name=value"), or "--hash-password"; the hidden
// "--lowercase-error-pages" and "--copy-by-read" are for tests.
ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string usageText();

// "http://<addr>:<port>/", with an IPv6 address in brackets.
std::string listenUrl(const std::string& address, int port);

// True for an address that only this machine reaches (127.0.0.0/8, ::1, localhost).
bool isLoopbackAddress(const std::string& address);

} // namespace korvalo::dataserver
