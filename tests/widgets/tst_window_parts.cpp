// The window parts every window shares: German names of standard buttons, Qt's own
// German texts, Esc on a close picture, the masked password box and the wait cursor
// of requests.

#include "testkit/user_input.h"
#include "widgets/close_keys.h"
#include "widgets/dialogs.h"
#include "widgets/password_box.h"
#include "widgets/picture_box.h"
#include "widgets/translation.h"
#include "widgets/wait_cursor.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace korvalo;
using namespace korvalo::test;
using namespace Qt::StringLiterals;

namespace {

QStringList buttonTexts(const QDialogButtonBox& box) {
    QStringList texts;
    for (const QAbstractButton* button : box.buttons())
        texts << button->text();
    texts.sort();
    return texts;
}

} // namespace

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
    // Without Qt's translation the seam still names the buttons in German.
    void buttonNamesWithoutTranslation() {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No | QDialogButtonBox::Save | QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"Cancel"_s); // Qt's English
        Dialogs::nameButtons(box);
        QCOMPARE(buttonTexts(box),
                 QStringList({u"Abbrechen"_s, u"Ja"_s, u"Nein"_s, u"OK"_s, u"Schließen"_s, u"Speichern"_s}));
    }

    // With the translation (installed with the console), Qt's own texts are German:
    // standard buttons, the context menu of a text box, the calendar.
    void qtTextsInGerman() {
        QVERIFY2(installGermanTranslation(*qApp), "qtbase_de missing (package qt6-translations-l10n)");
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), u"Abbrechen"_s);

        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList actions;
        for (const QAction* action : menu->actions())
            actions << action->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(actions.contains(u"Kopieren"_s) && actions.contains(u"Einfügen"_s),
                 qPrintable(actions.join(u", "_s)));
        QCOMPARE(QLocale().monthName(6), u"Juni"_s);
    }

    // Esc clicks the close picture while its panel is shown, wherever the focus is in
    // the window; never while the panel or the picture is hidden.
    void escapeClicksTheClosePicture() {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* outside = new QLineEdit(&window);
        outside->setObjectName(u"outside"_s);
        column->addWidget(outside);
        auto* panel = new QWidget(&window);
        auto* panelBox = new QVBoxLayout(panel);
        auto* inside = new QLineEdit(panel);
        panelBox->addWidget(inside);
        auto* picture = new PictureBox(PictureBox::Symbol::Close, panel);
        panelBox->addWidget(picture);
        column->addWidget(panel);
        closeOnEscape(picture, panel);
        QSignalSpy clicks(picture, &PictureBox::clicked);
        connect(picture, &PictureBox::clicked, panel, &QWidget::hide);
        window.resize(400, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        userClick(inside);
        QTest::keyClick(inside, Qt::Key_Escape);
        QCOMPARE(clicks.size(), 1);
        QVERIFY(!panel->isVisible());
        QTest::keyClick(outside, Qt::Key_Escape);
        QCOMPARE(clicks.size(), 1);

        panel->show();
        picture->hide();
        QTest::keyClick(outside, Qt::Key_Escape);
        QCOMPARE(clicks.size(), 0 + 1);
        picture->show();
        userClick(outside);
        QTest::keyClick(outside, Qt::Key_Escape);
        QCOMPARE(clicks.size(), 2);
    }
};

QTEST_MAIN(TestWindowParts)
#include "tst_window_parts.moc"
