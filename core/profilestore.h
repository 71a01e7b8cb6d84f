#pragma once

#include <QByteArrayView>
#include <QFileDevice>
#include <QString>

#include <future>
#include <memory>

namespace korvalo {

// Single values of the local profile files (INI). Files are Windows-1252 with CR LF.
// Neither call reports failure: a read of a missing or unreadable file yields the
// default, a failed write leaves the file as it was.
namespace ProfileStore {

constexpr qsizetype kMaxValueLength = 1023;

// The stored value, cut at the first NUL and to 1023 characters; default when the
// file, section or key does not exist.
QString Read_Profile(const QString& file, const QString& section, const QString& key, const QString& def);

// Stores value, creating file, section and key as needed. The file is replaced
// through a temporary file, so a crash never leaves half a file.
void Write_Profile(const QString& file, const QString& section, const QString& key, const QString& value);

} // namespace ProfileStore

// Who may read a file the console writes. Everything the console keeps in its
// local data folder holds guest data, settings or secrets: owner only (0600), also
// when an older file of the name was readable by others. Shared: a file made for
// others (an update package to publish) keeps the mode of the file it replaces, or
// the usual one.
enum class FileAccess { OwnerOnly, Shared };

// Makes an open file (a QSaveFile's or a temporary one) readable and writable by
// its owner only; a QSaveFile hands the mode on to the file it becomes.
bool makeOwnerOnly(QFileDevice& file);

// Writes bytes as the whole content of file through a temporary file and a rename.
bool writeFileAtomically(const QString& file, const QByteArray& bytes,
                         FileAccess access = FileAccess::OwnerOnly);

// The bytes of the file source as the whole content of file, copied piece by piece
// through a temporary file and a rename, without waiting for the disk: for a working
// copy that is written anew from a durable file at every use, where a crash may cost
// the copy but never leaves half of it.
bool copyWorkingCopy(const QString& file, const QString& source);

// A working copy written from parts as they come, on a thread of its own: the parts go
// in order into a temporary file beside file, which becomes file once finish() has
// been called and the last part is written. wait() (and the destructor) waits for it.
class WorkingCopyWriter {
public:
    explicit WorkingCopyWriter(const QString& file);
    // The working copy as a copy of the file source (copyWorkingCopy), made on the
    // thread; it takes no parts.
    WorkingCopyWriter(const QString& file, const QString& source);
    ~WorkingCopyWriter();
    WorkingCopyWriter(const WorkingCopyWriter&) = delete;
    WorkingCopyWriter& operator=(const WorkingCopyWriter&) = delete;

    void add(QByteArray part);
    void finish();
    // True when the working copy was written.
    bool wait();

private:
    struct Queue;
    std::shared_ptr<Queue> m_queue;
    std::future<bool> m_done;
};

} // namespace korvalo
