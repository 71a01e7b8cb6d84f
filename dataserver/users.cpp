/*
 * Checks HTTP Basic Authorization headers against a users file of names and Argon2id hash strings,
 * and makes such strings. load fills the name-to-hash map, copies one user's hash as the decoy and
 * draws a fresh random key for turning headers into cache keys. checkCached answers from two
 * caches guarded by one mutex: the set of headers that passed, and the map of failed headers with
 * their expiry times. verify runs the slow password check when that answer is Unknown and records
 * the outcome in the matching cache.
 */
#include "dataserver/users.h"

#include "dataserver/unique_fd.h"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

namespace korvalo::dataserver {

namespace {

// Credentials that passed are remembered by a keyed hash, never in clear; the
// memory is bounded.
constexpr std::size_t kMaxRemembered = 1024;
// Credentials that failed are remembered the same way for a while: the users file
// does not change while the server runs, so they would fail again.
constexpr std::size_t kMaxRememberedFailures = 4096;
constexpr std::chrono::minutes kFailureMemory{10};

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Strips spaces and tabs at both ends and a CR at the end, so CRLF files parse like LF ones: "
// bob:$argon2id$x\r" becomes "bob:$argon2id$x".
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

} // namespace

// The whole file is read before parsing, so a read error stops the load before any line is taken.
bool UserTable::load(const std::string& file, std::string& error) {
    if (!sodiumReady()) {
        error = "libsodium cannot start";
        return false;
    }
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        error = "cannot read the users file " + file;
        return false;
    }
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            error = "cannot read the users file " + file;
            return false;
        }
        if (n == 0)
            break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end));
        // A last line without a newline still counts: find gives npos, the line is all that
        // remains, and rest becomes empty.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        // The name ends at the first colon, so "a:b:$argon2id$x" is refused, because "b:..." lacks
        // the prefix; a colon at position 0 means an empty name.
        const std::size_t colon = line.find(':');
        if (colon == 0 || colon == std::string_view::npos ||
            !line.substr(colon + 1).starts_with("$argon2id$")) {
            error = "the users file holds a line that is no \"name:argon2id-hash\"";
            return false;
        }
        // A name listed twice keeps the hash from its last line.
        m_hashes[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
    }
    if (m_hashes.empty()) {
        error = "the users file names no user";
        return false;
    }
    // Which user's hash becomes the decoy depends on the unordered map's order.
    m_decoyHash = m_hashes.begin()->second;
    randombytes_buf(m_cacheKey.data(), m_cacheKey.size());
    return true;
}

// OR-ing with 0x20 folds ASCII letters and leaves the space unchanged, so "basic " and "BASIC "
// also match; at least one character must follow the scheme.
std::optional<UserTable::Credentials> UserTable::parseHeader(std::string_view authorization) {
    constexpr std::string_view scheme = "Basic ";
    if (authorization.size() <= scheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char a = authorization[i];
        const char b = scheme[i];
        if ((a | 0x20) != (b | 0x20))
            return std::nullopt;
    }
    const std::string_view encoded = trimmed(authorization.substr(scheme.size()));
    std::string decoded(encoded.size(), '\0');
    std::size_t length = 0;
    // Decoded bytes never outnumber base64 characters, so the buffer is big enough. No characters
    // are ignored and the standard padded alphabet is required, so inner spaces or URL-safe
    // characters make the header invalid.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(decoded.data()), decoded.size(), encoded.data(),
                          encoded.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    decoded.resize(length);
    // Splitting at the first colon lets the password hold colons: "bob:a:b" gives name "bob" and
    // password "a:b".
    const std::size_t colon = decoded.find(':');
    if (colon == std::string::npos)
        return std::nullopt;
    return Credentials{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

// Hashes the whole header text, scheme word and spacing included, so "Basic x" and "basic x" are
// cached as two entries.
std::string UserTable::cacheKey(std::string_view authorization) const {
    std::string key(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(key.data()), key.size(),
                       reinterpret_cast<const unsigned char*>(authorization.data()), authorization.size(),
                       m_cacheKey.data(), m_cacheKey.size());
    return key;
}

// A malformed header is denied without touching the caches. An expired failure is erased here,
// which is why m_failed is mutable. A passed entry never expires; it leaves only when verify
// clears the whole set.
UserTable::Check UserTable::checkCached(std::string_view authorization) const {
    if (!parseHeader(authorization))
        return Check::Denied;
    const std::string key = cacheKey(authorization);
    const std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (m_passed.contains(key))
        return Check::Allowed;
    const auto failed = m_failed.find(key);
    if (failed != m_failed.end()) {
        if (std::chrono::steady_clock::now() < failed->second)
            return Check::Denied;
        m_failed.erase(failed);
    }
    return Check::Unknown;
}

bool UserTable::verify(std::string_view authorization) const {
    const Check cached = checkCached(authorization);
    // Unknown comes back only after parseHeader succeeded, so c below always holds credentials.
    if (cached != Check::Unknown)
        return cached == Check::Allowed;
    const std::optional<Credentials> c = parseHeader(authorization);
    const auto user = m_hashes.find(c->name);
    const std::string& hash = user != m_hashes.end() ? user->second : m_decoyHash;
    m_hashing.acquire();
    const bool matches = crypto_pwhash_str_verify(hash.c_str(), c->password.data(), c->password.size()) == 0;
    m_hashing.release();
    // Requiring a found user keeps a password that matches the decoy from passing under an unknown
    // name.
    const bool passed = matches && user != m_hashes.end();
    // The cache mutex is not held during the hash check, so lookups on other threads go on while
    // hashes run.
    const std::string key = cacheKey(authorization);
    const std::lock_guard<std::mutex> lock(m_cacheMutex);
    if (passed) {
        // At 1024 entries the whole set is dropped, so each of those headers is hashed once more
        // on its next use.
        if (m_passed.size() >= kMaxRemembered)
            m_passed.clear();
        m_passed.insert(key);
    } else {
        const auto now = std::chrono::steady_clock::now();
        // A full failure map first loses only its expired entries; if all 4096 are still live, it
        // is cleared. A repeated failure resets its ten minutes.
        if (m_failed.size() >= kMaxRememberedFailures)
            std::erase_if(m_failed, [now](const auto& entry) { return entry.second <= now; });
        if (m_failed.size() >= kMaxRememberedFailures)
            m_failed.clear();
        m_failed[key] = now + kFailureMemory;
    }
    return passed;
}

// The result is only usable in the users file when it begins with "$argon2id$", the prefix that
// load requires.
std::optional<std::string> UserTable::hashPassword(std::string_view password) {
    if (!sodiumReady())
        return std::nullopt;
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return std::nullopt;
    return std::string(out);
}

} // namespace korvalo::dataserver
