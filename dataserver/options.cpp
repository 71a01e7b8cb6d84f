/*
 * Turns the command line into server options, and provides the usage text, the URL printed at
 * start and the loopback test that the option check relies on. parseOptions walks the arguments
 * once. "--help" and "--hash-password" end the walk at once, the three flags set booleans, and the
 * five value options take their value after "=" or from the next argument. After the walk it
 * requires a root and an address, and refuses an address beyond loopback unless a users file or
 * the override is given. Any refusal returns with only the error set and no options.
 */
#include "dataserver/options.h"

#include <arpa/inet.h>

#include <charconv>

namespace korvalo::dataserver {

namespace {

// from_chars must consume the whole text, so "", " 80", "+80" and "80x" all fail. The range is
// inclusive: for a port, "65535" passes and "65536" fails.
bool readNumber(const std::string& text, long long low, long long high, long long& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        // Only names that start with "--" are split at the first "=", so "--port=80" gives the
        // name "--port" and the value "80", while "-h=x" stays whole and is refused as unknown.
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        // These two return at once, so arguments after them are never examined, even invalid ones.
        if (name == "--help" || name == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (name == "--hash-password") {
            parsed.hashPassword = true;
            return parsed;
        }
        if (name == "--insecure-public") {
            options.insecurePublic = true;
            continue;
        }
        if (name == "--lowercase-error-pages") {
            options.lowercaseErrorPages = true;
            continue;
        }
        if (name == "--copy-by-read") {
            options.copyByRead = true;
            continue;
        }
        // Only the five value options get past here, so the final else below handles "--port"
        // alone.
        if (name != "--root" && name != "--listen" && name != "--port" && name != "--users" &&
            name != "--max-connections") {
            parsed.error = "unknown argument " + name;
            return parsed;
        }
        // Without "=", the next argument is the value whatever it looks like: "--root --port" sets
        // the root to "--port".
        if (!value) {
            if (i + 1 >= args.size()) {
                parsed.error = name + " needs a value";
                return parsed;
            }
            value = args[++i];
        }
        long long number = 0;
        if (name == "--root") {
            options.root = *value;
        } else if (name == "--listen") {
            options.listen = *value;
        } else if (name == "--users") {
            options.usersFile = *value;
        } else if (name == "--max-connections") {
            if (!readNumber(*value, 1, 1000000, number)) {
                parsed.error = "invalid number of connections " + *value;
                return parsed;
            }
            options.maxConnections = static_cast<std::size_t>(number);
        } else {
            if (!readNumber(*value, 0, 65535, number)) {
                parsed.error = "invalid port " + *value;
                return parsed;
            }
            options.port = static_cast<int>(number);
        }
    }
    // These checks run after the loop, so option order does not matter, and a repeated option
    // keeps its last value.
    if (options.root.empty()) {
        parsed.error = "--root is required";
        return parsed;
    }
    if (options.listen.empty()) {
        parsed.error = "--listen needs an address";
        return parsed;
    }
    // An address is tested for loopback only when no users file is given.
    if (options.usersFile.empty() && !options.insecurePublic && !isLoopbackAddress(options.listen)) {
        parsed.error = "without --users the server listens on loopback only (--insecure-public overrides)";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}

std::string usageText() {
    return "usage: korvalo_dataserver --root DIR [--listen 127.0.0.1] [--port 8470] [--users FILE]\n"
           "                          [--insecure-public] [--max-connections 4096]\n"
           "       korvalo_dataserver --hash-password < password\n"
           "  --root DIR             storage root: DIR/accounts.ini and the served tree DIR/korvalo/\n"
           "  --listen ADDR          address to listen on (default 127.0.0.1, loopback only)\n"
           "  --port N               port (default 8470; 0 picks a free port)\n"
           "  --users FILE           HTTP Basic authentication: one name:hash per line\n"
           "  --insecure-public      allow an address beyond loopback without --users\n"
           "  --max-connections N    open connections at most; the longest idle go first\n"
           "  --hash-password        read a password from standard input, print its hash\n";
}

std::string listenUrl(const std::string& address, int port) {
    const bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

bool isLoopbackAddress(const std::string& address) {
    if (address == "localhost")
        return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

} // namespace korvalo::dataserver
