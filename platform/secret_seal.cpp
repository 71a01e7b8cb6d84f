#include "platform/secret_seal.h"

#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvalo {

namespace {

const QString kPrefix = QStringLiteral("sealed:");

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// A key write cut short (a crash, a full disk) may leave keyFile.new behind while
// keyFile is missing; left there it would stop every later key from being made. A
// complete key of ours becomes the key: nothing was sealed with it yet, and another
// process may be about to link it. Anything else is removed, unless it is so young
// that its writer may still be at work.
void settleLeftover(const QByteArray& tmp, const QByteArray& path) {
    constexpr time_t kWriterSeconds = 10;
    struct stat st {};
    if (::lstat(tmp.constData(), &st) != 0)
        return;
    bool complete = false;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        st.st_size == off_t(crypto_secretbox_KEYBYTES)) {
        const int fd = ::open(tmp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            QByteArray bytes(crypto_secretbox_KEYBYTES, '\0');
            complete = ::read(fd, bytes.data(), size_t(bytes.size())) == bytes.size();
            ::close(fd);
        }
    }
    if (complete) {
        if (::link(tmp.constData(), path.constData()) == 0 || errno == EEXIST)
            ::unlink(tmp.constData());
        return;
    }
    // File times come from a finer clock than time(), so a file written this instant
    // may stand a second ahead of it; a time further ahead is a clock set back.
    constexpr time_t kClockSlack = 2;
    const time_t now = ::time(nullptr);
    const bool young =
        S_ISREG(st.st_mode) && st.st_mtime + kWriterSeconds > now && st.st_mtime <= now + kClockSlack;
    if (!young)
        ::unlink(tmp.constData());
}

} // namespace

SecretSeal::SecretSeal(QString keyFile) : m_keyFile(std::move(keyFile)) {}

bool SecretSeal::isSealed(const QString& text) {
    return text.startsWith(kPrefix);
}

std::optional<QByteArray> SecretSeal::key(bool create) const {
    if (!sodiumReady())
        return std::nullopt;
    const QByteArray path = QFile::encodeName(m_keyFile);
    int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && create) {
        makePrivateFolder(QFileInfo(m_keyFile).absolutePath());
        const QByteArray tmp = path + ".new";
        settleLeftover(tmp, path);
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0 && errno == ENOENT && create) {
        const QByteArray tmp = path + ".new";
        // Made with 0600 from the start, so that it is never readable for others.
        QByteArray fresh(crypto_secretbox_KEYBYTES, '\0');
        randombytes_buf(fresh.data(), size_t(fresh.size()));
        const int out = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0)
            return std::nullopt;
        const bool written =
            ::write(out, fresh.constData(), size_t(fresh.size())) == fresh.size() && ::fsync(out) == 0;
        ::close(out);
        // link() keeps a key that another process made at the same moment; one that
        // found this file complete may have linked it already. The key is whatever
        // stands at path now.
        [[maybe_unused]] const int linked = written ? ::link(tmp.constData(), path.constData()) : -1;
        ::unlink(tmp.constData());
        if (!written)
            return std::nullopt;
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    QByteArray bytes(crypto_secretbox_KEYBYTES, '\0');
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                    (st.st_mode & 077) == 0 && ::read(fd, bytes.data(), size_t(bytes.size())) == bytes.size();
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

QString SecretSeal::seal(const QString& plain) const {
    const std::optional<QByteArray> k = key(true);
    if (!k)
        return {};
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()),
                          nonce, reinterpret_cast<const unsigned char*>(k->constData()));
    return kPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretSeal::unseal(const QString& sealed) const {
    if (!isSealed(sealed))
        return std::nullopt;
    const QByteArray box = QByteArray::fromBase64(sealed.mid(kPrefix.size()).toLatin1());
    if (box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    const std::optional<QByteArray> k = key(false);
    if (!k)
        return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(message.data()),
                                   nonce + crypto_secretbox_NONCEBYTES,
                                   size_t(box.size()) - crypto_secretbox_NONCEBYTES, nonce,
                                   reinterpret_cast<const unsigned char*>(k->constData())) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace korvalo
