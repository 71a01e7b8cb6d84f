#include "records/guest_data_service.h"

#include "core/cp1252.h"
#include "core/reply_rules.h"
#include "io/data_server.h"
#include "io/profile_store.h"
#include "io/working_copy_writer.h"
#include "records/branch_registry.h"
#include "records/guest_list.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace korvalo {

namespace {

const QString kTempSection = QStringLiteral("temp");
const QString kNeverDownloaded = QStringLiteral("01.01.2000");

QString downloadTimeKey(const QString& branchKey) {
    return QStringLiteral("timestamp") + branchKey;
}

// A branch key names one file on the server; a key that would reach into another
// folder is never requested.
bool isSingleSegment(const QString& branchKey) {
    return !branchKey.isEmpty() && !branchKey.contains(u'/') && !branchKey.contains(u'\\');
}

// A guest data file is read in parts of this size, all through one buffer; one of at
// most kWholeFileBytes at once (more than the branches kept decoded can hold).
constexpr qint64 kReadPart = 8 << 20;
constexpr qint64 kWholeFileBytes = 16 << 20;

GuestDataService::Loaded loadedGuests(DecodedGuests decoded) {
    GuestDataService::Loaded loaded;
    loaded.guests = std::move(decoded.guests);
    loaded.skipped = decoded.skipped;
    // Every line of the file is either a guest or a skipped line.
    loaded.rawLineCount = loaded.guests.size() + decoded.skipped;
    return loaded;
}

QByteArray readBytes(const QString& file) {
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

// Earlier to the second, on the written date and time alone (no time zone).
bool earlierThan(const QDateTime& a, const QDateTime& b) {
    if (a.date() != b.date())
        return a.date() < b.date();
    const QTime ta = a.time();
    const QTime tb = b.time();
    return QTime(ta.hour(), ta.minute(), ta.second()) < QTime(tb.hour(), tb.minute(), tb.second());
}

} // namespace

bool isNewerThanDownload(const LocalFolders& folders, const QString& branchKey, const QDateTime& changed) {
    const QString stored = ProfileStore::Read_Profile(folders.svrIni(), kTempSection,
                                                      downloadTimeKey(branchKey), kNeverDownloaded);
    const QDateTime downloaded = parseDateTime(stored);
    // An unreadable download time counts as no download at all.
    return !downloaded.isValid() || earlierThan(downloaded, changed);
}

GuestDataService::GuestDataService(DataServer& server, AccountConfig account, LocalFolders folders,
                                   const Clock& clock)
    : m_server(server), m_account(std::move(account)), m_folders(std::move(folders)),
      m_address(m_account.base), m_clock(clock) {}

void GuestDataService::status(const QString& text) const {
    if (onStatus)
        onStatus(text);
}

bool GuestDataService::Download_BranchList() {
    const Reply reply = m_server.Get_Text(m_address.script(u"showflics.cgi", m_account.id));
    if (!reply::isData(reply))
        return false; // the last list stays in use
    return Save_Reply(reply.text, m_folders.flicsIni());
}

QStringList GuestDataService::Read_FilesLics() const {
    return branchListEntries(fromCp1252(readBytes(m_folders.flicsIni())));
}

bool GuestDataService::hasCache(const QString& branchKey) const {
    return QFile::exists(m_folders.branchCache(branchKey));
}

QString GuestDataService::downloadTime(const QString& branchKey) const {
    const QString at = ProfileStore::Read_Profile(m_folders.svrIni(), QStringLiteral("temp"),
                                                  QStringLiteral("timestamp") + branchKey, QString());
    return at.startsWith(QLatin1StringView("01.01.2000")) ? QString() : at;
}

bool GuestDataService::Download_GuestData(const QString& branchKey) {
    if (!isSingleSegment(branchKey))
        return false;
    makePrivateFolder(m_folders.dataFolder());
    // Straight into the cache file: a large branch never becomes text here, and a
    // reply that is no data (an error status, an error page, a broken connection)
    // leaves cache, working copy and download time as they were.
    Reply reply;
    if (!m_server.Save_Data(m_address.accountFile(m_account.folder, QStringLiteral("data/") + branchKey +
                                                                        QStringLiteral(".ini")),
                            m_folders.branchCache(branchKey), reply))
        return false;
    waitForWorkingCopy();
    QFile::remove(m_folders.clientdataIni());
    // The download time only moves on when the new data is stored: otherwise a
    // later refresh would take the old copy for current.
    ProfileStore::Write_Profile(m_folders.svrIni(), kTempSection, downloadTimeKey(branchKey),
                                formatDateTime(m_clock.now()));
    return true;
}

bool GuestDataService::refreshCache(const QString& branchKey) {
    status(QStringLiteral("Moment bitte..."));
    if (!isSingleSegment(branchKey))
        return false;
    const Reply reply = m_server.Get_Text(m_address.accountFile(
        m_account.folder, QStringLiteral("timestamp/") + branchKey + QStringLiteral(".ini")));
    if (!reply::isData(reply))
        return false;
    const QDateTime changed = reply::asDateTime(reply.text);
    if (!changed.isValid())
        return false; // no time stamp: the cached copy stays in use

    if (!isNewerThanDownload(m_folders, branchKey, changed))
        return false;

    status(QStringLiteral("Moment bitte. Neueste Daten werden geladen."));
    return Download_GuestData(branchKey);
}

void GuestDataService::removeWorkingFiles() {
    waitForWorkingCopy();
    QFile::remove(m_folders.clientdataIni());
    QFile::remove(m_folders.filialIni());
}

GuestDataService::Loaded GuestDataService::loadBranch(const QString& branchKey,
                                                      const std::function<void()>& beforeDecode) {
    if (hasCache(branchKey))
        refreshCache(branchKey);
    else
        Download_GuestData(branchKey);
    if (beforeDecode)
        beforeDecode();
    return loadCache(branchKey);
}

GuestDataService::Loaded GuestDataService::loadCache(const QString& branchKey) {
    const QString cache = m_folders.branchCache(branchKey);
    // The file is read once, piece by piece for a large branch (which is then never in
    // memory as a whole); the working copy is written by a thread of its own meanwhile.
    waitForWorkingCopy();
    const int digit = accountKeyDigit(m_account.id);
    if (QFileInfo(cache).size() <= kWholeFileBytes) {
        m_workingCopy = std::make_unique<WorkingCopyWriter>(m_folders.clientdataIni());
        const auto lastPart = qScopeGuard([this] { m_workingCopy->finish(); });
        // Small enough to be read at once: the guests of the very same bytes are
        // taken from the branches decoded lately.
        const QByteArray bytes = readBytes(cache);
        m_workingCopy->add(bytes);
        const Fingerprint fingerprint{bytes.size(), contentKey(bytes)};
        if (const RecentBranch* recent = m_recent.find(branchKey);
            recent && recent->fingerprint == fingerprint)
            return recent->loaded;
        Loaded loaded = loadedGuests(readGuestFile(bytes, digit));
        m_recent.remember(branchKey, RecentBranch{fingerprint, loaded, {}}, loaded.rawLineCount);
        return loaded;
    }
    // A large branch takes the memory of the branches kept decoded.
    m_recent.clear();
    // The working copy is copied from the cache file meanwhile; the decoder reads the
    // file through one buffer, used again for every part (fresh memory for each part
    // costs more than reading it).
    m_workingCopy = std::make_unique<WorkingCopyWriter>(m_folders.clientdataIni(), cache);
    GuestFileReader reader(digit);
    QFile in(cache);
    if (in.open(QIODevice::ReadOnly)) {
        QByteArray part(kReadPart, Qt::Uninitialized);
        for (qint64 got = in.read(part.data(), kReadPart); got > 0; got = in.read(part.data(), kReadPart))
            reader.add(QByteArrayView(part.constData(), got));
    }
    return loadedGuests(reader.finish());
}

const GuestSearchIndex* GuestDataService::recentIndex(const QString& branchKey, const GuestList& guests) {
    const RecentBranch* recent = m_recent.find(branchKey);
    if (!recent || !recent->loaded.guests.isSharedWith(guests) || recent->index.size() != guests.size() ||
        !recent->index.guests().isSharedWith(guests))
        return nullptr;
    return &recent->index;
}

void GuestDataService::keepIndex(const QString& branchKey, const GuestSearchIndex& index) {
    const RecentBranch* recent = m_recent.find(branchKey);
    if (!recent || !recent->loaded.guests.isSharedWith(index.guests()))
        return;
    RecentBranch kept = *recent;
    kept.index = index;
    const qsizetype weight = kept.loaded.rawLineCount;
    m_recent.remember(branchKey, std::move(kept), weight);
}

void GuestDataService::waitForWorkingCopy() const {
    if (!m_workingCopy)
        return;
    m_workingCopy->finish();
    m_workingCopy->wait();
    m_workingCopy.reset();
}

} // namespace korvalo
