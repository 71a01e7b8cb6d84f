#include "journal/journal_writer.h"

#include "io/local_folders.h"
#include "journal/journal_chain.h"
#include "journal/journal_reader.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalo::journal {

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

Writer::Writer(QString folder, const Clock& clock, QString userName)
    : m_folder(std::move(folder)), m_clock(clock), m_user(std::move(userName)) {}

Writer::~Writer() {
    closeFile();
}

void Writer::setAccessLevel(const QString& level) {
    const QMutexLocker locker(&m_lock);
    m_level = level;
}

void Writer::setFailureHandler(std::function<void(const QString&)> handler) {
    const QMutexLocker locker(&m_lock);
    m_onFailure = std::move(handler);
}

bool Writer::healthy() const {
    const QMutexLocker locker(&m_lock);
    return m_lastError.isEmpty();
}

QString Writer::lastError() const {
    const QMutexLocker locker(&m_lock);
    return m_lastError;
}

QString Writer::begin(Entry entry, bool* written) {
    std::function<void(const QString&)> report;
    QString message;
    bool ok = false;
    {
        const QMutexLocker locker(&m_lock);
        entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        entry.completes.clear();
        if (entry.accessLevel.isEmpty())
            entry.accessLevel = m_level;
        ok = append(entry);
        if (entry.outcome == Outcome::Pending)
            m_begun.insert(entry.id, entry);
        if (!ok && !m_failureReported) {
            m_failureReported = true;
            report = m_onFailure;
            message = m_lastError;
        }
    }
    if (report)
        report(message);
    if (written)
        *written = ok;
    return entry.id;
}

bool Writer::complete(const QString& id, Outcome outcome, const QString& text) {
    std::function<void(const QString&)> report;
    QString message;
    bool ok = false;
    {
        const QMutexLocker locker(&m_lock);
        const auto it = m_begun.constFind(id);
        if (it == m_begun.cend())
            return false;
        // The completion repeats what the entry was about, so that a line read on its
        // own still says which write it ends.
        Entry line = *it;
        m_begun.erase(it);
        line.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        line.completes = id;
        line.outcome = outcome;
        line.outcomeText = text;
        ok = append(line);
        if (!ok && !m_failureReported) {
            m_failureReported = true;
            report = m_onFailure;
            message = m_lastError;
        }
    }
    if (report)
        report(message);
    return ok;
}

bool Writer::append(Entry& entry) {
    entry.time = m_clock.now();
    entry.user = m_user;
    const QString month = monthName(entry.time);
    if ((m_fd < 0 || month != m_month) && !openMonth(month))
        return false;
    entry.prev = m_prev;
    const QByteArray line = lineFor(entry);
    // One write: with O_APPEND the line lands whole at the end of the file.
    const ssize_t n = ::write(m_fd, line.constData(), size_t(line.size()));
    if (n != line.size()) {
        const int error = n < 0 ? errno : ENOSPC;
        fail(QStringLiteral("Das Änderungsprotokoll %1 konnte nicht geschrieben werden: %2")
                 .arg(monthFile(m_folder, m_month), systemError(error)));
        // Open again at the next line: the file may be usable again by then.
        closeFile();
        return false;
    }
    if (::fdatasync(m_fd) != 0) {
        fail(QStringLiteral("Das Änderungsprotokoll %1 konnte nicht gesichert werden: %2")
                 .arg(monthFile(m_folder, m_month), systemError(errno)));
        // The line is in the file: the chain goes on from it.
        m_prev = entry.hash;
        closeFile();
        return false;
    }
    m_prev = entry.hash;
    m_lastError.clear();
    return true;
}

bool Writer::openMonth(const QString& month) {
    closeFile();
    if (!makePrivateFolder(m_folder)) {
        fail(QStringLiteral("Der Ordner des Änderungsprotokolls %1 kann nicht angelegt werden.")
                 .arg(m_folder));
        return false;
    }
    const QString path = monthFile(m_folder, month);
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(QStringLiteral("Das Änderungsprotokoll %1 kann nicht geöffnet werden: %2")
                 .arg(path, systemError(errno)));
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        fail(QStringLiteral("Das Änderungsprotokoll %1 ist keine Datei.").arg(path));
        return false;
    }
    if ((info.st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    // A line cut short (a crash during a write, a full disk) is closed, so the next
    // line starts on a line of its own and only the cut one reads as damaged.
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n') {
            [[maybe_unused]] const ssize_t n = ::write(fd, "\n", 1);
        }
    }
    // The chain goes on from the last line of this month, or of the month before it.
    m_prev = lastHashBefore(m_folder, month, /*includingMonth=*/true);
    m_fd = fd;
    m_month = month;
    return true;
}

void Writer::closeFile() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_month.clear();
}

void Writer::fail(const QString& message) {
    m_lastError = message;
}

} // namespace korvalo::journal
