// The special-character picker uniZ: its window and letter buttons, where a chosen
// letter goes (the record field that last had the focus, or the search field), and
// when the window closes.

#include "records/char_picker.h"
#include "records/char_picker_buttons.h"
#include "records/char_picker_window.h"
#include "tests/support/editing_console.h"
#include "widgets/title_strip.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace korvalo;
using namespace korvalo::test;

namespace {

// Takes the first CharPickerButtons child of the main window and dereferences it, so the console
// must have built one.
CharPickerButtons& pickerOf(EditingConsole& c) {
    return *c.main->findChild<CharPickerButtons*>();
}

// Buttons are found by the object name "ZeichenU_<index>" and clicked through the console, so the
// picker's own handlers run as on a user's click.
void clickLetter(EditingConsole& c, int index) {
    CharPickerWindow* window = pickerOf(c).uniZ();
    QVERIFY(window);
    auto* button = window->findChild<QPushButton*>(QStringLiteral("ZeichenU_%1").arg(index));
    QVERIFY(button);
    c.click(button);
}

} // namespace

// Each test builds and starts its own EditingConsole, so no picker window or focus state carries
// over between tests.
class TestCharPickerUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void windowAndLetters() {
        EditingConsole c;
        QVERIFY(c.start());
        CharPickerButtons& picker = pickerOf(c);
        // uniZ is null until cUni or cUni2 is clicked, because the window is created on demand.
        QVERIFY(!picker.uniZ());
        QVERIFY(picker.cUni()->isVisibleTo(c.main.get()));
        QVERIFY(picker.cUni2()->isVisibleTo(c.main.get()));
        // cUni belongs to the record group and cUni2 to the search group; which one opens the
        // picker decides where its letters go.
        QCOMPARE(picker.cUni()->parentWidget(), c.ui().recordGroup);
        QCOMPARE(picker.cUni2()->parentWidget(), c.ui().searchGroup);

        c.click(picker.cUni());
        CharPickerWindow* window = picker.uniZ();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->objectName(), u"uniZ"_s);
        QCOMPARE(window->windowTitle(), u"KORVALO"_s);
        QCOMPARE(window->parentWidget(), c.main.get());
        // A frameless, non-modal tool window, so the main window keeps taking input while the
        // picker is open.
        QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(window->windowType(), Qt::Tool);
        QVERIFY(!window->isModal());
        QCOMPARE(window->TC()->text(), u"TCODE"_s);
        // Label1 stays hidden when the picker is opened through cUni; targets() shows it visible
        // only through cUni2.
        QVERIFY(!window->Label1()->isVisibleTo(window));

        const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
        // One button for each of the 174 letters, and none for the four indexes without a letter.
        QCOMPARE(buttons.size(), 174);
        for (const picker::PickerLetter& letter : picker::ZeichenU()) {
            const auto* button =
                window->findChild<QPushButton*>(QStringLiteral("ZeichenU_%1").arg(letter.index));
            QVERIFY2(button, qPrintable(QString::number(letter.index)));
            QCOMPARE(button->text(), QString(QChar(letter.letter)));
        }
        for (const int missing : {44, 65, 98, 137})
            QVERIFY(!window->findChild<QPushButton*>(QStringLiteral("ZeichenU_%1").arg(missing)));

        // No record field chosen yet: the letters go to the search field, and the
        // picker lies under it.
        const QRect search(c.ui().suchfeld->mapToGlobal(QPoint(0, 0)), c.ui().suchfeld->size());
        // The picker is checked against the search field only, because no record field has been
        // focused yet.
        QVERIFY(!window->geometry().intersects(search));
        QVERIFY(window->geometry().top() > search.bottom());

        // setend closes and unloads it; the next one starts afresh.
        clickLetter(c, 1);
        // TC shows the decimal code of the last chosen letter; "TCODE" is its text before any
        // letter is chosen.
        QCOMPARE(window->TC()->text(), u"225"_s);
        c.click(window->setend());
        // setend leaves uniZ null, and the next cUni click shows "TCODE" again, so it is a new
        // window and not the old one shown again.
        QVERIFY(!picker.uniZ());
        c.click(picker.cUni());
        QCOMPARE(picker.uniZ()->TC()->text(), u"TCODE"_s);
    }

    // The picker opens beside the box it types into, never over it, also on small desks.
    void placedBesideItsBox_data() {
        // Three desk sizes times seven targets give 21 rows; any target other than 0 is clicked
        // first so that it is the last record field that had the focus.
        QTest::addColumn<QSize>("desk");
        QTest::addColumn<int>("field"); // 0: the search field, through cUni2
        for (const QSize& desk : {QSize(1366, 768), QSize(1280, 720), QSize(1024, 600)}) {
            for (const int field : {0, int(FieldNickname), int(FieldFamilyName), int(FieldBirthplace),
                                    int(FieldStreet), int(FieldPostcode), int(FieldPhone)}) {
                const QString name =
                    QStringLiteral("%1x%2 field %3").arg(desk.width()).arg(desk.height()).arg(field);
                QTest::newRow(qPrintable(name)) << desk << field;
            }
        }
    }
    void placedBesideItsBox() {
        QFETCH(QSize, desk);
        QFETCH(int, field);
        EditingConsole c;
        QVERIFY(c.start());
        c.main->setGeometry(QRect(QPoint(0, 0), desk));
        QTest::qWait(20);
        QLineEdit* box = field == 0 ? c.ui().suchfeld : c.field(field);
        if (field == 0) {
            c.click(pickerOf(c).cUni2());
        } else {
            // The body is scrolled to the box and then to cUni before each click, because on the
            // smaller desks either may lie outside the visible area.
            c.main->ui().bodyScroll->ensureWidgetVisible(box);
            c.click(box);
            c.main->ui().bodyScroll->ensureWidgetVisible(pickerOf(c).cUni());
            c.click(pickerOf(c).cUni());
        }
        CharPickerWindow* window = pickerOf(c).uniZ();
        QVERIFY(window);
        const QRect at(box->mapToGlobal(QPoint(0, 0)), box->size());
        QVERIFY2(!window->frameGeometry().intersects(at),
                 qPrintable(QStringLiteral("picker %1,%2 %3x%4 over the box %5,%6 %7x%8")
                                .arg(window->x())
                                .arg(window->y())
                                .arg(window->width())
                                .arg(window->height())
                                .arg(at.x())
                                .arg(at.y())
                                .arg(at.width())
                                .arg(at.height())));
        // Besides not covering the box, the picker must lie wholly inside the main window's frame.
        QVERIFY(c.main->frameGeometry().contains(window->frameGeometry()));
        // Its letters reach the box.
        clickLetter(c, 1);
        // endsWith, because the box may already hold text, such as the search prompt.
        QVERIFY(box->text().endsWith(u"á"_s));
    }

    // Where the letters go, by the field that last had the focus.
    void targets_data() {
        QTest::addColumn<int>("typedField"); // 0: no record field touched
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("searchButton"); // cUni2 instead of cUni
        QTest::addColumn<QList<int>>("letters");
        QTest::addColumn<int>("targetField"); // 0: the search field
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("code");
        QTest::newRow("no field focused yet")
            << 0 << QString() << false << QList<int>{1} << 0 << u"Bitte Suchtext eingeben.á"_s << u"225"_s;
        QTest::newRow("birth name") << int(FieldBirthName) << u"Fisc"_s << false << QList<int>{92}
                                    << int(FieldBirthName) << u"Fiscž"_s << u"382"_s;
        QTest::newRow("several in a row") << int(FieldFamilyName) << u"K"_s << false << QList<int>{25, 1, 178}
                                          << int(FieldFamilyName) << u"Kşáẓ"_s << u"7827"_s;
        QTest::newRow("search button after a record field")
            << int(FieldBirthName) << u"Fisc"_s << true << QList<int>{92, 171} << 0 << u"žý"_s << u"253"_s;
    }
    void targets() {
        QFETCH(int, typedField);
        QFETCH(QString, typed);
        QFETCH(bool, searchButton);
        QFETCH(QList<int>, letters);
        QFETCH(int, targetField);
        QFETCH(QString, result);
        QFETCH(QString, code);
        EditingConsole c;
        QVERIFY(c.start());
        if (typedField > 0)
            c.typeInto(typedField, typed);
        c.click(searchButton ? pickerOf(c).cUni2() : pickerOf(c).cUni());
        CharPickerWindow* window = pickerOf(c).uniZ();
        QVERIFY(window);
        // Label1 is visible exactly when the picker was opened through cUni2.
        QCOMPARE(window->Label1()->isVisibleTo(window), searchButton);
        if (searchButton)
            QCOMPARE(c.ui().suchfeld->text(), QString()); // the prompt was cleared

        for (const int index : letters)
            clickLetter(c, index);
        QCOMPARE(window->TC()->text(), code);
        if (targetField == 0) {
            QCOMPARE(c.ui().suchfeld->text(), result);
            // Clearing the search prompt reset the view.
            if (typedField > 0)
                QCOMPARE(c.field(typedField)->text(), QString());
            return;
        }
        QLineEdit* target = c.field(targetField);
        QCOMPARE(target->text(), result);
        // After a letter, the focus returns to the record field with the cursor at its end, and
        // the save button shows as it does after typing.
        QCOMPARE(c.main->focusWidget(), target);
        QCOMPARE(target->cursorPosition(), int(result.size()));
        QVERIFY(c.shown(c.ui().SaveDatensatzN)); // the letter counts as typed
    }

    // The picker on the controls of a plain window, with no main window or editor:
    // the state says where a letter goes, a letter in a record field is reported as
    // typed, and cUni2 clears the prompt through its action and points the state at
    // the search field.
    void pickerOnHandedControls() {
        // The picker is built from hand-made controls: a search group and a record group with one
        // line edit per record field, with no EditingConsole involved.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        CharPickerControls controls;
        controls.window = &window;
        controls.recordGroup = new QGroupBox(&window);
        auto* fields = new QGridLayout(controls.recordGroup);
        for (size_t i = 0; i < controls.recordFields.size(); ++i)
            fields->addWidget(controls.recordFields[i] = new QLineEdit(controls.recordGroup), int(i), 0);
        controls.searchGroup = new QGroupBox(&window);
        auto* search = new QGridLayout(controls.searchGroup);
        search->addWidget(controls.searchField = new QLineEdit(u"Suchtext"_s, controls.searchGroup), 0, 0);
        column->addWidget(controls.searchGroup);
        column->addWidget(controls.recordGroup);

        ConsoleState state;
        // The target comes from ConsoleState and not from Qt focus; FieldTown is named here while
        // the street field gets the real focus below.
        state.setRecordFocusField(FieldTown);
        QList<int> typed;
        int promptsCleared = 0;
        CharPickerActions actions;
        // Counts the prompt clears to confirm that cUni2 calls the action exactly once.
        actions.clearSearchPrompt = [&] {
            ++promptsCleared;
            controls.searchField->clear();
        };
        actions.typedIntoField = [&typed](int field) { typed << field; };
        CharPickerButtons picker(CharPickerInput{state, controls, actions});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The Qt focus elsewhere does not count.
        controls.recordFields[FieldStreet]->setFocus();

        QVERIFY(userClick(picker.cUni()));
        QVERIFY(picker.uniZ());
        QVERIFY(userClick(picker.uniZ()->ZeichenU(1)));
        QCOMPARE(controls.recordFields[FieldTown]->text(), u"á"_s);
        QCOMPARE(controls.recordFields[FieldStreet]->text(), QString());
        // A letter placed in a record field is reported once through typedIntoField, with that
        // field's number.
        QCOMPARE(typed, QList<int>{FieldTown});

        QVERIFY(userClick(picker.uniZ()->setend()));
        QVERIFY(userClick(picker.cUni2()));
        QCOMPARE(promptsCleared, 1);
        // cUni2 points the state at the search field, so the next letter goes there instead of to
        // FieldTown.
        QCOMPARE(state.recordFocusField(), picker::kSearchFieldTarget);
        QVERIFY(userClick(picker.uniZ()->ZeichenU(1)));
        QCOMPARE(controls.searchField->text(), u"á"_s);
        // A letter in the search field is not reported as typed.
        QCOMPARE(typed, QList<int>{FieldTown});
    }

    // A letter appended to the postcode passes by the key filter; leaving the field
    // checks it all the same.
    void letterInPostcodeChecked() {
        EditingConsole c;
        QVERIFY(c.start());
        c.typeInto(FieldPostcode, u"123"_s);
        c.typeInto(FieldPostcode, u"ä"_s);
        // The key filter rejects ä typed into the postcode field, so the text stays "123".
        QCOMPARE(c.field(FieldPostcode)->text(), u"123"_s);
        c.click(pickerOf(c).cUni());
        clickLetter(c, 1);
        // The picker's letter bypasses that key filter.
        QCOMPARE(c.field(FieldPostcode)->text(), u"123á"_s);
        c.pressTab();
        // Tab still runs the postcode check, shows its message and keeps the focus in the field.
        QCOMPARE(c.meldung(), editor::kPostcodeCheck);
        QCOMPARE(c.focused(), c.field(FieldPostcode));
    }

    // Starting a search closes the picker.
    void searchClosesPicker() {
        // One stored guest, so that openGuest has a record to find and load; its status is in the
        // date;branch;kind form.
        EditingConsole c({guest(u"MHMrMsHs01.06.1980HnBe"_s, u"Müller"_s, u"Hans"_s, u"01.06.1980"_s,
                                u"Neustadt"_s, u"01.02.2020;AB12C;0"_s)});
        QVERIFY(c.start());
        c.click(pickerOf(c).cUni2());
        QVERIFY(pickerOf(c).uniZ());
        c.openGuest(u"Müller"_s);
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Müller"_s);
        // Loading the guest closed the picker and unloaded it, so uniZ is null again.
        QVERIFY(!pickerOf(c).uniZ());
    }
};

QTEST_MAIN(TestCharPickerUi)
#include "tst_char_picker_ui.moc"
