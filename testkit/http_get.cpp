/*
 * Sends HTTP GETs for tests through one libcurl easy handle per HttpClient. The constructor runs
 * the process-wide libcurl setup once and opens the handle, get() sets every option again on each
 * call and collects the body through appendBody, and the destructor frees the handle.
 */
#include "testkit/http_get.h"

#include <curl/curl.h>

#include <mutex>

namespace korvalo::test {

namespace {

constexpr long kTimeoutSeconds = 30;

// call_once makes curl_global_init run a single time even when clients are created on several
// threads at once.
void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Every chunk is appended and its full size returned; returning less would make libcurl stop the
// transfer.
size_t appendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

} // namespace

struct HttpClient::Handle {
    CURL* curl = nullptr;
};

HttpClient::HttpClient() : m_handle(std::make_unique<Handle>()) {
    initialiseCurlOnce();
    m_handle->curl = curl_easy_init();
}

HttpClient::~HttpClient() {
    if (m_handle->curl)
        curl_easy_cleanup(m_handle->curl);
}

HttpReply HttpClient::get(const QByteArray& url) {
    HttpReply reply;
    CURL* curl = m_handle->curl;
    if (!curl)
        return reply;
    const QByteArray address = url; // keeps the bytes alive and NUL-terminated
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    // On a failed transfer any partial body is dropped and status stays 0, so a 30 s time-out
    // looks the same as no connection.
    if (curl_easy_perform(curl) != CURLE_OK) {
        reply.body.clear();
        return reply;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    reply.status = static_cast<int>(status);
    char* type = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        reply.contentType = type;
    return reply;
}

HttpReply httpGet(const QByteArray& url) {
    HttpClient client;
    return client.get(url);
}

} // namespace korvalo::test
