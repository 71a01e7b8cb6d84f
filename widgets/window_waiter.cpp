/*
 * Blocks the GUI thread on a WaitJob by running a local event loop that the job's wake-up quits,
 * so painting and timers go on. While the loop runs, an application-wide InputBlock filter drops
 * user input and desktop close requests outside the WaitBox. It also keeps the releases of buttons
 * that were held when the wait began and resends them when it is destroyed. A single-shot timer
 * creates and shows the box after kShowAfterMs, and a 100 ms timer refreshes its text, progress
 * and cancel button from the job.
 */
#include "widgets/window_waiter.h"

#include "io/wait_job.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <vector>

namespace korvalo {

namespace {

// The box: what is waited for, the progress and "Abbrechen".
class WaitBox final : public QFrame {
public:
    // A box of the window the operator works in: the desktop keeps it in front of
    // that window (a box of its own may be stacked behind it).
    WaitBox(WaitJob& job, QWidget* owner)
        : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_job(job) {
        setObjectName(QStringLiteral("waitBox"));
        // Showing the box does not activate it, so keyboard focus stays in the operator's window.
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFrameShape(QFrame::Box);
        setLineWidth(1);
        setFixedWidth(380);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 12, 16, 12);
        column->setSpacing(8);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("waitText"));
        m_text->setWordWrap(true);
        column->addWidget(m_text);
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(QStringLiteral("waitProgress"));
        // The range 0 to 1000 gives the bar steps of a tenth of a percent.
        m_progress->setRange(0, 1000);
        column->addWidget(m_progress);
        m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
        m_cancel->setObjectName(QStringLiteral("waitCancel"));
        m_cancel->setCursor(Qt::ArrowCursor);
        column->addWidget(m_cancel, 0, Qt::AlignRight);
        connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
        refresh();
    }

    void cancel() {
        // A second cancel, or a cancel of a job that cannot be cancelled, does nothing, so
        // repeated Esc presses are harmless.
        if (!m_job.cancellable() || m_job.cancelled())
            return;
        m_job.cancel();
        refresh();
    }

    void refresh() {
        const bool cancelled = m_job.cancelled();
        m_text->setText(cancelled && m_job.cancellable() ? QStringLiteral("Wird abgebrochen …")
                                                         : m_job.what());
        const qint64 expected = m_job.transfer().expected;
        const qint64 received = m_job.transfer().received;
        m_progress->setVisible(m_job.cancellable() && expected > 0);
        if (expected > 0)
            m_progress->setValue(int(qBound(qint64(0), received * 1000 / expected, qint64(1000))));
        m_cancel->setVisible(m_job.cancellable() && !cancelled);
        // The width is fixed at 380, so a longer wrapped text, or a hidden bar or button, changes
        // only the height.
        adjustSize();
    }

    // Over the middle of the window the operator works in.
    void place() {
        adjustSize();
        QWidget* over = QApplication::activeWindow();
        QRect area;
        // If the box itself is active, it centres on the primary screen instead of on itself.
        if (over && over != this)
            area = over->frameGeometry();
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // In a 1000×800 area at (0,0), the centre is (499,399); for a 380×120 box, rect().center()
        // is (189,59), so the box moves to (310,340).
        move(area.center() - rect().center());
    }

private:
    WaitJob& m_job;
    QLabel* m_text = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
};

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
        return true;
    default:
        return false;
    }
}

// Drops user input to every window but the box while it is installed. A button held
// when the wait began is let go later: its release is kept and delivered after the
// wait, so the widget it was pressed on ends its click as it would have.
class InputBlock final : public QObject {
public:
    // Only buttons already down at this moment have their releases kept.
    explicit InputBlock(WaitJob& job) : m_job(job), m_held(QGuiApplication::mouseButtons()) {
        qApp->installEventFilter(this);
    }
    ~InputBlock() override {
        // The filter is removed first, so the kept releases sent below pass through unfiltered.
        qApp->removeEventFilter(this);
        delete m_box.data();
        for (auto& [target, event] : m_kept) {
            // A target destroyed during the wait leaves a null QPointer, and its release is
            // skipped.
            if (target)
                QCoreApplication::sendEvent(target, event.get());
        }
    }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

    void showBox() {
        if (!m_box)
            m_box = new WaitBox(m_job, QApplication::activeWindow());
        m_box->refresh();
        m_box->place();
        m_box->show();
        m_box->raise();
    }
    void refresh() {
        if (m_box)
            m_box->refresh();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Close) {
            // The desktop closing a window waits as well.
            if (!event->spontaneous() || inBox(watched))
                return false;
            event->ignore();
            return true;
        }
        if (type == QEvent::MouseButtonRelease) {
            if (inBox(watched))
                return false;
            const auto* release = static_cast<QMouseEvent*>(event);
            // Each held button keeps only its first release. A button pressed during the wait is
            // not in m_held, so its release is dropped.
            if (m_held & release->button()) {
                m_held &= ~release->button();
                // A clone is stored because the event belongs to its sender and is gone after
                // delivery.
                m_kept.emplace_back(watched, release->clone());
            }
            return true;
        }
        if (!isUserInput(type) || inBox(watched))
            return false;
        // Esc sent to any other window cancels the job and is then dropped; before the box exists
        // it is only dropped.
        if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && m_box)
            m_box->cancel();
        return true;
    }

private:
    bool inBox(QObject* watched) const {
        if (!m_box)
            return false;
        if (watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            return widget == m_box || m_box->isAncestorOf(widget);
        }
        // A non-widget target counts as the box only when it is the box's own QWindow.
        return watched == m_box->windowHandle();
    }

    WaitJob& m_job;
    Qt::MouseButtons m_held;
    QPointer<WaitBox> m_box;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_kept;
};

} // namespace

void WindowWaiter::wait(WaitJob& job) {
    // Without an application, or off the GUI thread, there is no event loop to run, so the wait
    // just blocks.
    if (!qApp || QThread::currentThread() != qApp->thread()) {
        job.waitUntilFinished();
        return;
    }
    QEventLoop loop;
    // The wake-up may run on the job's thread; the queued call quits the loop on the loop's own
    // thread.
    job.setWakeUp([&loop] {
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // This is checked after the wake-up is set, so a job finishing before the check returns here,
    // and one finishing after it quits the loop.
    if (job.finished()) {
        job.setWakeUp({});
        return;
    }
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    {
        // The block lives only in this scope, so it is destroyed and the kept releases are sent
        // before the cursor is restored.
        InputBlock block(job);
        QTimer show;
        show.setSingleShot(true);
        QObject::connect(&show, &QTimer::timeout, &block, [&block] { block.showBox(); });
        show.start(kShowAfterMs);
        QTimer refresh;
        QObject::connect(&refresh, &QTimer::timeout, &block, [&block] { block.refresh(); });
        refresh.start(100);
        loop.exec();
        // The wake-up is cleared before the loop is destroyed, so a late call from the job cannot
        // reach a dead loop.
        job.setWakeUp({});
    }
    QApplication::restoreOverrideCursor();
}

} // namespace korvalo
