#include "io/http_data_server.h"

#include "core/cp1252.h"
#include "io/profile_store.h"
#include "io/wait_job.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

namespace korvalo {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~CurlGlobal() { curl_global_cleanup(); }
};

void ensureCurlGlobal() {
    static CurlGlobal global;
}

// A text reply while it arrives; beyond its cap the request is given up (returning
// less than was handed over makes libcurl end it).
struct TextSink {
    QByteArray body;
    qint64 cap = 0;
};

size_t appendToBuffer(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<TextSink*>(target);
    if (sink->body.size() + qint64(size * count) > sink->cap)
        return 0;
    sink->body.append(data, qsizetype(size * count));
    return size * count;
}

struct FileSink {
    QSaveFile* file = nullptr;
    qint64 cap = 0;
};

size_t appendToFile(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<FileSink*>(target);
    if (sink->file->pos() + qint64(size * count) > sink->cap)
        return 0;
    return sink->file->write(data, qint64(size * count)) == qint64(size * count) ? size * count : 0;
}

// A reply stored while it arrives: the bytes go to the file, the first of them are
// kept for a reply that turns out to be no data, and markup is looked for also where
// it spans two pieces.
struct DataSink {
    static constexpr qsizetype kHeadBytes = 64 * 1024;
    QSaveFile* file = nullptr;
    qint64 cap = 0;
    QByteArray head;
    QByteArray tail; // the last bytes of the piece before
    bool errorPage = false;
};

size_t saveData(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<DataSink*>(target);
    const QByteArrayView piece(data, qsizetype(size * count));
    if (sink->file->pos() + piece.size() > sink->cap)
        return 0;
    if (sink->head.size() < DataSink::kHeadBytes)
        sink->head.append(piece.first(qMin(piece.size(), DataSink::kHeadBytes - sink->head.size())));
    if (!sink->errorPage) {
        // The seam: a tag begun at the end of the last piece ends in this one.
        QByteArray seam = sink->tail;
        seam.append(piece.first(qMin(piece.size(), reply::kMarkupSpan)));
        sink->errorPage = reply::hasMarkup(seam) || reply::hasMarkup(piece);
    }
    sink->tail.append(piece.last(qMin(piece.size(), reply::kMarkupSpan)));
    sink->tail = sink->tail.right(reply::kMarkupSpan);
    return sink->file->write(piece.data(), piece.size()) == piece.size() ? piece.size() : 0;
}

// The Content-Type of the reply names a web page.
bool isHtmlType(const char* contentType) {
    return contentType &&
           QByteArrayView(contentType).trimmed().toByteArray().toLower().startsWith("text/html");
}

// Tells the busy hook about one request, also when it fails.
class BusyScope {
public:
    explicit BusyScope(const std::function<void(bool)>& hook) : m_hook(hook) {
        if (m_hook)
            m_hook(true);
    }
    ~BusyScope() {
        if (m_hook)
            m_hook(false);
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    const std::function<void(bool)>& m_hook;
};

// An address of a server script (".cgi", with or without a query).
bool isScriptAddress(const QByteArray& address) {
    const qsizetype query = address.indexOf('?');
    const QByteArrayView path = query < 0 ? QByteArrayView(address) : QByteArrayView(address).first(query);
    return path.endsWith(".cgi");
}

// Opens out for a download: readable by its owner only from the first byte.
bool openForDownload(QSaveFile& out) {
    if (!out.open(QIODevice::WriteOnly))
        return false;
    makeOwnerOnly(out);
    return true;
}

} // namespace

// Runs one GET into the given sink; the HTTP status, or 0 when it did not complete.
long HttpDataServer::perform(const QByteArray& address, size_t (*sink)(char*, size_t, size_t, void*),
                             void* target, bool* htmlType) {
    auto* curl = static_cast<CURL*>(m_curl);
    const HttpSettings& settings = m_settings;
    const BusyScope busy(m_busyHook);
    curl_easy_reset(curl);
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(settings.totalTimeoutMs));
    // Less than one byte per second for idleSeconds: the server has stopped answering.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(settings.idleSeconds));
    // A script may change data. libcurl sends a request once more by itself when a
    // reused connection turns out closed before any reply came, which would store a
    // record twice if the server had already acted: scripts get a connection of
    // their own, never reused.
    if (isScriptAddress(address)) {
        curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (!settings.user.isEmpty()) {
        const QByteArray user = settings.user.toUtf8();
        const QByteArray password = settings.password.toUtf8();
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData()); // libcurl copies the strings
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    if (!settings.caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, QFile::encodeName(settings.caFile).constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, sink);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, target);
    if (transfer(curl) != CURLE_OK)
        return 0;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (htmlType) {
        // A script's reply is judged by its text alone: peers' scripts name all sorts of
        // types. A file the server calls a web page is none of the account's files.
        const char* type = nullptr;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type);
        *htmlType = !isScriptAddress(address) && isHtmlType(type);
    }
    return status;
}

int HttpDataServer::transfer(void* handle) {
    auto* curl = static_cast<CURL*>(handle);
    auto* multi = static_cast<CURLM*>(m_multi);
    TransferState* const state = m_transfer;
    if (!state || !multi)
        return curl_easy_perform(curl);
    // The same transfer step by step, so that a cancel is seen within one poll.
    if (state->cancelled || curl_multi_add_handle(multi, curl) != CURLM_OK)
        return CURLE_ABORTED_BY_CALLBACK;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; !state->cancelled;) {
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        curl_off_t received = 0;
        curl_off_t expected = -1;
        curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
        state->received = qint64(received);
        state->expected = expected > 0 ? qint64(expected) : 0;
        if (running == 0) {
            int left = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
                    result = message->data.result;
            }
            break;
        }
        curl_multi_poll(multi, nullptr, 0, 25, nullptr);
    }
    curl_multi_remove_handle(multi, curl);
    // A cancel that came as the reply ended still counts: the caller was told so.
    return state->cancelled ? CURLE_ABORTED_BY_CALLBACK : result;
}

HttpDataServer::HttpDataServer(HttpSettings settings) : m_settings(settings) {
    ensureCurlGlobal();
    m_curl = curl_easy_init();
    m_multi = curl_multi_init();
}

HttpDataServer::~HttpDataServer() {
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
    if (m_multi)
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

Reply HttpDataServer::Get_Text(const QByteArray& address) {
    if (!m_curl)
        return {};
    TextSink sink;
    sink.cap = m_settings.maxTextBytes;
    bool htmlType = false;
    const long status = perform(address, appendToBuffer, &sink, &htmlType);
    if (status == 0)
        return {};
    return {fromCp1252(sink.body), true, int(status), htmlType};
}

bool HttpDataServer::Download_File(const QByteArray& address, const QString& file) {
    QSaveFile out(file);
    if (!m_curl || !openForDownload(out))
        return false;
    FileSink sink{&out, m_settings.maxFileBytes};
    const long status = perform(address, appendToFile, &sink);
    if (status != 200) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

bool HttpDataServer::Save_Data(const QByteArray& address, const QString& file, Reply& reply, Markup markup) {
    reply = {};
    QSaveFile out(file);
    if (!m_curl || !openForDownload(out))
        return false;
    DataSink sink;
    sink.file = &out;
    sink.cap = m_settings.maxFileBytes;
    bool htmlType = false;
    const long status = perform(address, saveData, &sink, &htmlType);
    if (status == 0) {
        out.cancelWriting();
        return false;
    }
    reply = {QString(), true, int(status), htmlType};
    if ((sink.errorPage && markup == Markup::IsPage) || reply::isErrorPage(reply)) {
        out.cancelWriting();
        reply.text = fromCp1252(sink.head);
        return false;
    }
    // As Save_Reply stores a reply: the bytes followed by CR LF.
    return out.write("\r\n", 2) == 2 && out.commit();
}

} // namespace korvalo
