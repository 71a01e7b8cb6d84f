#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace korvalo::dataserver {

// The users of HTTP Basic authentication: a file with one "name:hash" per line,
// the hash an Argon2id string made by korvalo_dataserver --hash-password. Blank
// lines and lines starting with "#" are skipped.
class UserTable {
public:
    enum class Check { Allowed, Denied, Unknown };

    // Reads the file; false with error set when it cannot be read or holds no user.
    bool load(const std::string& file, std::string& error);
    std::size_t size() const { return m_hashes.size(); }

    // Cheap check of an Authorization header: Allowed when these credentials passed
    // before, Denied when they cannot pass (no Basic credentials) or failed a little
    // while ago, Unknown when the password hash must be checked. A name that is no
    // user is Unknown too: its check costs as much as a user's, so neither the answer
    // nor its time tells which names exist.
    Check checkCached(std::string_view authorization) const;
    // The full check (a deliberately slow hash); remembers credentials that passed
    // and, for a while, credentials that failed, so they are not hashed again.
    bool verify(std::string_view authorization) const;

    // The Argon2id string of a password, for the users file; nothing on failure.
    static std::optional<std::string> hashPassword(std::string_view password);

private:
    struct Credentials {
        std::string name;
        std::string password;
    };
    static std::optional<Credentials> parseHeader(std::string_view authorization);
    std::string cacheKey(std::string_view authorization) const;

    std::unordered_map<std::string, std::string> m_hashes;
    // An unknown name is checked against this hash of a user and always fails.
    std::string m_decoyHash;
    std::array<unsigned char, 32> m_cacheKey{};
    mutable std::mutex m_cacheMutex;
    mutable std::set<std::string> m_passed;
    mutable std::unordered_map<std::string, std::chrono::steady_clock::time_point> m_failed; // until when
    // At most two hashes are computed at once: each takes 64 MiB.
    mutable std::counting_semaphore<2> m_hashing{2};
};

} // namespace korvalo::dataserver
