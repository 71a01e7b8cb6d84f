#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvalo::dataserver {

struct ServerOptions {
    std::string root;
    std::string listen = "127.0.0.1";
    int port = 8470; // 0 picks a free port
};

struct ParsedOptions {
    std::optional<ServerOptions> options; // nothing on an error or for --help
    std::string error;                    // why the arguments were refused
    bool help = false;
};

// Reads "--root DIR [--listen ADDR] [--port N]" (also "--name=value").
ParsedOptions parseOptions(const std::vector<std::string>& args);

std::string usageText();

// "http://<addr>:<port>/", with an IPv6 address in brackets.
std::string listenUrl(const std::string& address, int port);

} // namespace korvalo::dataserver
