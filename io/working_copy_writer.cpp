/*
 * Writes working copies through a temporary file beside the target, which is renamed into place
 * once it is full. WorkingCopyWriter shares a Queue with a task started through std::async. add
 * pushes parts, finish sets last, and the task drains the queue into the temporary file until
 * next() yields nothing. The second constructor closes the queue at once and copies a source file
 * instead. wait returns the task's result, and the destructor calls finish then wait, so it blocks
 * until the copy has been written or has failed.
 */
#include "io/working_copy_writer.h"

#include "io/profile_store.h"

#include <QFile>
#include <QTemporaryFile>

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>

namespace korvalo {

namespace {

// A temporary file beside file, filled by fill, becomes file.
bool replaceWorkingCopy(const QString& file, const std::function<bool(QFile&)>& fill) {
    // QTemporaryFile replaces the X's with a unique suffix. The file lies in the target's folder,
    // so the later rename stays on one file system.
    QTemporaryFile out(file + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;
    // The mode is set before any content is written. Its result is not checked, so the copy is
    // still written on file systems without modes.
    makeOwnerOnly(out);
    if (!fill(out))
        return false;
    out.close();
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(out.fileName().toStdU16String()),
                            std::filesystem::path(file.toStdU16String()), error);
    // On failure, out is still removed automatically when it goes out of scope, so no temporary
    // file is left behind.
    if (error)
        return false;
    out.setAutoRemove(false); // it has become the file
    return true;
}

} // namespace

struct WorkingCopyWriter::Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<QByteArray> parts;
    bool last = false;

    // The next part; nothing once the last one was taken.
    std::optional<QByteArray> next() {
        std::unique_lock lock(mutex);
        // Parts queued before finish are still handed out before the end. For parts A and B and
        // then finish, next yields A, then B, then nothing.
        ready.wait(lock, [this] { return !parts.empty() || last; });
        if (parts.empty())
            return std::nullopt;
        QByteArray part = std::move(parts.front());
        parts.pop_front();
        return part;
    }
};

bool copyWorkingCopy(const QString& file, const QString& source) {
    return replaceWorkingCopy(file, [&source](QFile& out) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return !QFile::exists(source); // an absent source gives an empty copy
        // One 1 MiB buffer is reused for each read.
        QByteArray part(1 << 20, Qt::Uninitialized);
        qint64 got = 0;
        while ((got = in.read(part.data(), part.size())) > 0) {
            if (out.write(part.constData(), got) != got)
                return false;
        }
        // read returns -1 on error and 0 at the end, so only a clean end of the source counts as
        // success.
        return got == 0;
    });
}

WorkingCopyWriter::WorkingCopyWriter(const QString& file) : m_queue(std::make_shared<Queue>()) {
    // The task holds its own shared_ptr to the queue and its own copy of the file name,
    // independent of the writer object.
    const auto write = [file, queue = m_queue] {
        bool written = replaceWorkingCopy(file, [&queue](QFile& out) {
            while (std::optional<QByteArray> part = queue->next()) {
                if (out.write(*part) != part->size())
                    return false;
            }
            return true;
        });
        // Parts that came after a failed write are let go.
        while (queue->next()) {
        }
        return written;
    };
    try {
        m_done = std::async(std::launch::async, write);
    } catch (const std::system_error&) {
        // No thread to be had: the parts are kept and written at the end.
        m_done = std::async(std::launch::deferred, write);
    }
}

WorkingCopyWriter::WorkingCopyWriter(const QString& file, const QString& source)
    : m_queue(std::make_shared<Queue>()) {
    // The queue is closed before the task starts, because this writer copies and takes no parts.
    m_queue->last = true;
    const auto copy = [file, source] { return copyWorkingCopy(file, source); };
    try {
        m_done = std::async(std::launch::async, copy);
    } catch (const std::system_error&) {
        m_done = std::async(std::launch::deferred, copy);
    }
}

WorkingCopyWriter::~WorkingCopyWriter() {
    finish();
    wait();
}

void WorkingCopyWriter::add(QByteArray part) {
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->parts.push_back(std::move(part));
    }
    m_queue->ready.notify_one();
}

void WorkingCopyWriter::finish() {
    {
        const std::lock_guard lock(m_queue->mutex);
        m_queue->last = true;
    }
    m_queue->ready.notify_one();
}

bool WorkingCopyWriter::wait() {
    // A future is valid only until its first get, so a second wait, such as the destructor's after
    // an explicit call, returns false.
    return m_done.valid() ? m_done.get() : false;
}

} // namespace korvalo
