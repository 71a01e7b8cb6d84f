#pragma once

#include <QByteArray>
#include <QString>

#include <future>
#include <memory>

namespace korvalo {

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
