// Shared window parts: the masked password box and the wait cursor of requests.

#include "widgets/password_box.h"
#include "widgets/wait_cursor.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using namespace korvalo;

class TestWindowParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // "*" for every character in every style, also after the style changes; plain
    // text again when unmasked.
    void passwordBoxShowsStars_data() {
        QTest::addColumn<QString>("style");
        for (const QString& key : QStyleFactory::keys())
            QTest::newRow(qPrintable(key)) << key;
    }
    void passwordBoxShowsStars() {
        QFETCH(QString, style);
        const std::unique_ptr<QStyle> look(QStyleFactory::create(style));
        QLineEdit box;
        box.setStyle(look.get());
        setPasswordMasking(&box);
        box.setText(QStringLiteral("Geheim1"));
        QCOMPARE(box.displayText(), QStringLiteral("*******"));
        setPasswordMasking(&box, false);
        QCOMPARE(box.displayText(), QStringLiteral("Geheim1"));
        setPasswordMasking(&box, true);
        QCOMPARE(box.displayText(), QStringLiteral("*******"));
        QCOMPARE(box.styleSheet().count(QStringLiteral("lineedit-password-character")), 1);
    }

    // Nested requests keep the wait cursor until the outermost ends.
    void waitCursorNests() {
        const auto hook = waitCursorHook();
        QVERIFY(!QApplication::overrideCursor());
        hook(true);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        hook(true);
        hook(false);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        hook(false);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestWindowParts)
#include "tst_window_parts.moc"
