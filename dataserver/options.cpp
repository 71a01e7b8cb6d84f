#include "dataserver/options.h"

#include <charconv>

namespace korvalo::dataserver {

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    ServerOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (const std::size_t eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name.resize(eq);
        }
        if (name == "--help" || name == "-h") {
            parsed.help = true;
            return parsed;
        }
        if (name != "--root" && name != "--listen" && name != "--port") {
            parsed.error = "unknown argument " + name;
            return parsed;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                parsed.error = name + " needs a value";
                return parsed;
            }
            value = args[++i];
        }
        if (name == "--root") {
            options.root = *value;
        } else if (name == "--listen") {
            options.listen = *value;
        } else {
            int port = -1;
            const auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), port);
            if (ec != std::errc() || end != value->data() + value->size() || port < 0 || port > 65535) {
                parsed.error = "invalid port " + *value;
                return parsed;
            }
            options.port = port;
        }
    }
    if (options.root.empty()) {
        parsed.error = "--root is required";
        return parsed;
    }
    if (options.listen.empty()) {
        parsed.error = "--listen needs an address";
        return parsed;
    }
    parsed.options = options;
    return parsed;
}

std::string usageText() {
    return "usage: korvalo_dataserver --root DIR [--listen 127.0.0.1] [--port 8470]\n"
           "  --root DIR     storage root: DIR/accounts.ini and the served tree DIR/korvalo/\n"
           "  --listen ADDR  address to listen on (default 127.0.0.1, loopback only)\n"
           "  --port N       port (default 8470; 0 picks a free port)\n";
}

std::string listenUrl(const std::string& address, int port) {
    const bool v6 = address.find(':') != std::string::npos;
    return "http://" + (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port) + "/";
}

} // namespace korvalo::dataserver
