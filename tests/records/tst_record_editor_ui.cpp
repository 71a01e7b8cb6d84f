// The record editor of the main window through its real fields and buttons: the key
// filter, the checks and tidying on leaving a field, creating, changing and deleting
// guests on the reference server, and the outbox that keeps a change the server did
// not take.

#include "app/status_line.h"
#include "app/status_texts.h"
#include "core/key_digit_source.h"
#include "tests/support/editing_console.h"
#include "widgets/title_strip.h"

#include <QClipboard>
#include <QFileInfo>
#include <QMessageBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace korvalo;
using namespace korvalo::test;
using namespace korvalo::editor;

namespace {

GuestRecord storedGuest() {
    GuestRecord g = guest(u"MHMrMsHs01.06.1980HnBe"_s, u"Müller"_s, u"Hans"_s, u"01.06.1980"_s, u"Neustadt"_s,
                          u"01.02.2020;AB12C;0"_s);
    g[FieldPhone] = u"Kaffee"_s;
    return g;
}

// A blocked guest with the given reason (as stored: blanks as "123").
GuestRecord blockedGuest(const QString& index, const QString& reason) {
    GuestRecord g =
        guest(index, u"Blum"_s, u"Bernd"_s, u"01.01.1970"_s, u"Halle"_s, u"01.02.2020;AB12C;2;-"_s);
    g[FieldBlockReason] = reason;
    return g;
}

} // namespace

class TestRecordEditorUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Postcode and birth date as typed, and what leaving them does.
    void leavingDigitFields_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const QDate today = kNow.date();
        QTest::newRow("postcode 0999") << 7 << today << u"0999"_s << u"0999"_s << kPostcodeCheck;
        QTest::newRow("postcode 1000") << 7 << today << u"1000"_s << u"1000"_s << QString();
        QTest::newRow("postcode 99999") << 7 << today << u"99999"_s << u"99999"_s << QString();
        QTest::newRow("postcode 123456") << 7 << today << u"123456"_s << u"123456"_s << kPostcodeCheck;
        QTest::newRow("postcode, letters dropped") << 7 << today << u"1a2b3-4"_s << u"1234"_s << QString();
        QTest::newRow("postcode 999") << 7 << today << u"999"_s << u"999"_s << kPostcodeCheck;
        QTest::newRow("year 1911") << 5 << today << u"1911"_s << u"1911"_s << QString();
        QTest::newRow("year 1910") << 5 << today << u"1910"_s << u"1910"_s << kBirthDateCheck;
        QTest::newRow("date, letters dropped")
            << 5 << today << u"0x1.06.19z80"_s << u"01.06.1980"_s << QString();
        QTest::newRow("no such day") << 5 << today << u"31.02.1980"_s << u"31.02.1980"_s << kBirthDateCheck;
        // 10.06.2008 to 10.06.2026 holds four leap days: 6574 days, 17.9986 years.
        QTest::newRow("18th birthday, four leap days")
            << 5 << QDate(2026, 6, 10) << u"10.06.2008"_s << u"10.06.2008"_s << kUnder18;
        QTest::newRow("the day after")
            << 5 << QDate(2026, 6, 11) << u"10.06.2008"_s << u"10.06.2008"_s << QString();
        // 01.01.2004 to 01.01.2022 holds five: 6575 days, 18.0014 years.
        QTest::newRow("18th birthday, five leap days")
            << 5 << QDate(2022, 1, 1) << u"01.01.2004"_s << u"01.01.2004"_s << QString();
        QTest::newRow("tomorrow") << 5 << QDate(2026, 6, 10) << u"11.06.2026"_s << u"11.06.2026"_s
                                  << kBirthDateInFuture;
    }
    void leavingDigitFields() {
        QFETCH(int, field);
        QFETCH(QDate, today);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        EditingConsole c;
        QVERIFY(c.start());
        c.h.clock.set(QDateTime(today, QTime(9, 0)));

        c.typeInto(field, typed);
        QCOMPARE(c.field(field)->text(), shown);
        c.pressTab();
        QCOMPARE(c.field(field)->text(), shown);
        if (refusal.isEmpty()) {
            QCOMPARE(c.focused(), c.field(nextEditorField(field)));
            QCOMPARE(c.meldung(), QString());
        } else {
            QCOMPARE(c.focused(), c.field(field));
            QCOMPARE(c.meldung(), refusal);
        }
    }

    // The birth date and the postcode take Delete and the editing shortcuts as any box
    // does; what is pasted is checked on leaving like what is typed.
    void editingKeysInDigitFields() {
        EditingConsole c;
        QVERIFY(c.start());
        QLineEdit* birth = c.field(FieldBirthDate);
        c.typeInto(FieldBirthDate, u"01.06.1980"_s);
        QTest::keyClick(birth, Qt::Key_Home);
        QTest::keyClick(birth, Qt::Key_Delete);
        QCOMPARE(birth->text(), u"1.06.1980"_s);
        QTest::keyClick(birth, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(birth->text(), u"01.06.1980"_s);
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(birth->selectedText(), u"01.06.1980"_s);
        QTest::keyClick(birth, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(birth->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), u"01.06.1980"_s);
        QTest::keyClick(birth, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(birth, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(birth, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(birth->text(), u"01.06.1980"_s);

        // Into the postcode: the date is pasted whole, and refused on leaving.
        c.click(c.field(FieldPostcode));
        QTest::keyClick(c.field(FieldPostcode), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c.field(FieldPostcode)->text(), u"01.06.1980"_s);
        c.pressTab();
        QCOMPARE(c.focused(), c.field(FieldPostcode));
        QCOMPARE(c.meldung(), kPostcodeCheck);
        QTest::keyClick(c.field(FieldPostcode), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(c.field(FieldPostcode), Qt::Key_Delete);
        QCOMPARE(c.field(FieldPostcode)->text(), QString());
    }

    // Pasted text the keys would not let through is refused on leaving.
    void pastedIntoDigitFields_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::newRow("postcode 12345") << 7 << u"12345"_s << QString();
        QTest::newRow("postcode 1234a") << 7 << u"1234a"_s << kPostcodeCheck;
        QTest::newRow("postcode with a blank") << 7 << u"1234 "_s << kPostcodeCheck;
        QTest::newRow("birth date") << 5 << u"01.06.1980"_s << QString();
        QTest::newRow("birth date 1980x") << 5 << u"1980x"_s << kBirthDateCheck;
        QTest::newRow("birth date with slashes") << 5 << u"01/06/1980"_s << kBirthDateCheck;
    }
    void pastedIntoDigitFields() {
        QFETCH(int, field);
        QFETCH(QString, pasted);
        QFETCH(QString, refusal);
        EditingConsole c;
        QVERIFY(c.start());
        QApplication::clipboard()->setText(pasted);
        c.click(c.field(field));
        QTest::keyClick(c.field(field), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(c.field(field)->text(), pasted);
        c.pressTab();
        if (refusal.isEmpty()) {
            QCOMPARE(c.focused(), c.field(nextEditorField(field)));
        } else {
            QCOMPARE(c.focused(), c.field(field));
            QCOMPARE(c.meldung(), refusal);
        }
    }

    // Enter moves on like Tab, in the editor's order, and is never inserted.
    void enterMovesOn() {
        EditingConsole c;
        QVERIFY(c.start());
        c.field(FieldNickname)->setFocus(Qt::MouseFocusReason);
        QList<int> visited;
        for (size_t i = 0; i < kEditorTabOrder.size() + 1; ++i) {
            const int at = int(std::find(c.ui().datarecord.begin(), c.ui().datarecord.end(), c.focused()) -
                               c.ui().datarecord.begin());
            visited << at;
            QTest::keyClick(c.focused(), i % 2 ? Qt::Key_Return : Qt::Key_Enter);
        }
        QList<int> expected(kEditorTabOrder.begin(), kEditorTabOrder.end());
        expected << FieldNickname;
        QCOMPARE(visited, expected);
        for (const int f : kEditorTabOrder)
            QCOMPARE(c.field(f)->text(), QString());

        // Tab takes the same way.
        c.field(FieldBirthplace)->setFocus(Qt::MouseFocusReason);
        c.pressTab();
        QCOMPARE(c.focused(), c.field(FieldBirthName));
    }

    // Tidying and capitals when the cursor leaves a name field.
    void tidyingOnLeave_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two blanks") << u"  müller von_der  heide "_s << u"Müller Von Der Heide"_s;
        // Each replacement runs once: three blanks keep two.
        QTest::newRow("three blanks") << u"  müller   von_der  heide "_s << u"Müller  Von Der Heide"_s;
    }
    void tidyingOnLeave() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        EditingConsole c;
        QVERIFY(c.start());
        c.typeInto(FieldFamilyName, typed);
        QCOMPARE(c.field(FieldFamilyName)->text(), typed);
        c.pressTab();
        QCOMPARE(c.field(FieldFamilyName)->text(), shown);
        QCOMPARE(c.focused(), c.field(FieldFirstNames));
    }

    // Typing shows "Speichern" once a branch is chosen, and empties the status line;
    // an open guest keeps the place for "Ändern".
    void typingShowsSave_data() {
        QTest::addColumn<bool>("branchChosen");
        QTest::addColumn<bool>("guestOpen");
        QTest::addColumn<bool>("saveShown");
        QTest::newRow("branch chosen") << true << false << true;
        QTest::newRow("no branch") << false << false << false;
        QTest::newRow("guest open") << true << true << false;
    }
    void typingShowsSave() {
        QFETCH(bool, branchChosen);
        QFETCH(bool, guestOpen);
        QFETCH(bool, saveShown);
        EditingConsole c({storedGuest()});
        QVERIFY(c.start(branchChosen));
        if (guestOpen) {
            c.openGuest(u"Müller Hans"_s);
            QVERIFY(c.shown(c.ui().changedata));
        }
        c.main->setMeldung(u"vorher"_s);
        c.typeInto(FieldPhone, u"x"_s);
        QCOMPARE(c.shown(c.ui().SaveDatensatzN), saveShown);
        QCOMPARE(c.meldung(), QString());
    }

    // A new guest with empty postcode, town and street and a one-character house
    // number: stored with the "xy" fills, shown without them.
    void createGuest() {
        EditingConsole c;
        QVERIFY(c.start());
        c.typeInto(FieldFamilyName, u"schmidt"_s);
        c.typeInto(FieldFirstNames, u"anna"_s);
        c.typeInto(FieldBirthDate, u"03.04.1975"_s);
        c.typeInto(FieldBirthplace, u"köln"_s);
        c.typeInto(FieldHouseNumber, u"5"_s);
        c.pressTab();
        QVERIFY(c.shown(c.ui().SaveDatensatzN));
        c.click(c.ui().SaveDatensatzN);

        QCOMPARE(c.meldung(), kCreatedOnServer);
        QCOMPARE(c.watched.count("addclientF.cgi"), 1);
        const QList<GuestRecord> stored = c.serverGuests();
        QCOMPARE(stored.size(), 1);
        const GuestRecord& g = stored[0];
        QCOMPARE(g[FieldFamilyName], u"Schmidt"_s);
        QCOMPARE(g[FieldBirthName], u"Schmidt"_s);
        QCOMPARE(g[FieldBirthplace], u"Köln"_s);
        QCOMPARE(g[FieldPostcode], u"xy"_s);
        QCOMPARE(g[FieldTown], u"xy"_s);
        QCOMPARE(g[FieldStreet], u"xy"_s);
        QCOMPARE(g[FieldHouseNumber], u"5xy"_s);
        QCOMPARE(g[FieldStatus], u"10.06.2026;AB12C;0"_s);
        QCOMPARE(g[FieldIndex], c.field(FieldIndex)->text());
        QCOMPARE(c.serverStamp(), QByteArray("10.06.2026%2014:30:05"));

        for (const int f : {FieldPostcode, FieldTown, FieldStreet})
            QCOMPARE(c.field(f)->text(), QString());
        QCOMPARE(c.field(FieldHouseNumber)->text(), u"5"_s);
        QVERIFY(!c.shown(c.ui().SaveDatensatzN));
        QCOMPARE(c.ui().suchfeld->text(), editor::kSearchPrompt);
        QCOMPARE(c.main->spielerdata().size(), 1);
        QVERIFY(c.main->spielerdata()[0].line().startsWith(g[FieldIndex] + u"---Schmidt---Anna---"_s));
        QVERIFY(!c.main->state().openGuestKey().isEmpty());
        // The new guest stays open with its verdict and its buttons: it can be blocked
        // at once.
        for (const QPushButton* b : {c.ui().changedata, c.ui().deleteDatensatz, c.ui().sperr_butt})
            QVERIFY(c.shown(b));
        QVERIFY(c.shown(c.ui().TextOK));
        c.click(c.ui().sperr_butt);
        QVERIFY(c.shown(c.ui().Sperren));
        c.click(c.ui().Picture6);

        // The same guest again, typed into an empty form: found in the guest list,
        // nothing is sent.
        c.click(c.ui().suchfeld);
        for (const auto& [f, text] :
             std::initializer_list<std::pair<int, QString>>{{FieldFamilyName, u"schmidt"_s},
                                                            {FieldFirstNames, u"anna"_s},
                                                            {FieldBirthDate, u"03.04.1975"_s},
                                                            {FieldBirthplace, u"köln"_s},
                                                            {FieldHouseNumber, u"5"_s},
                                                            {FieldPhone, u"Tee"_s}})
            c.typeInto(f, text);
        c.pressTab();
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), kDuplicate);
        QCOMPARE(c.watched.count("addclientF.cgi"), 1);
        QCOMPARE(c.serverLines().size(), 1);
        QVERIFY(!c.shown(c.ui().SaveDatensatzN));
        QVERIFY(!c.shown(c.ui().TextOK));
        QVERIFY(!c.shown(c.ui().TextNO));
    }

    // The editor on the controls of a plain window, with no main window: the focus
    // goes into the state, and what follows a create and a delete reaches the window
    // only through the actions it was handed, in this order.
    void editorOnHandedControls() {
        ConsoleHarness h;
        h.setBranchList({kBranchEntry});
        h.setServerStamp(kBranch, kNow.addDays(-1));
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        RecordFormControls form;
        form.window = &window;
        for (QLineEdit*& field : form.fields)
            column->addWidget(field = new QLineEdit(&window));
        column->addWidget(form.document = new QComboBox(&window));
        column->addWidget(form.searchField = new QLineEdit(&window));
        for (QPushButton** button :
             {&form.create, &form.change, &form.remove, &form.openBlockPanel, &form.oasisQuery})
            column->addWidget(*button = new QPushButton(u"-"_s, &window));
        column->addWidget(form.blockPanel = new QWidget(&window));
        column->addWidget(form.admitted = new QLabel(&window));
        column->addWidget(form.refused = new QLabel(&window));
        for (QWidget* hidden : std::initializer_list<QWidget*>{form.create, form.change, form.remove,
                                                               form.openBlockPanel, form.blockPanel})
            hidden->hide();

        ConsoleState state;
        state.setBranch({kBranch, u"12345   Neustadt"_s});
        QStringList done;
        QString status;
        RecordEditorActions actions;
        actions.setStatus = [&status](const QString& text) { status = text; };
        actions.markFormSaved = [&done] { done << u"markFormSaved"_s; };
        actions.showGuestButtons = [&done, &form] {
            done << u"showGuestButtons"_s;
            form.remove->show();
        };
        actions.checkAdmission = [&done] { done << u"checkAdmission"_s; };
        actions.refreshBranchData = [&done] { done << u"refreshBranchData"_s; };
        actions.resetGuestView = [&done] { done << u"resetGuestView"_s; };
        actions.guestListChanged = [&done] { done << u"guestListChanged"_s; };
        RecordEditor editor(RecordEditorInput{state, *h.context, form, actions});
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        form.fields[FieldFirstNames]->setFocus(Qt::MouseFocusReason);
        QCOMPARE(state.recordFocusField(), int(FieldFirstNames));
        for (const auto& [f, text] :
             std::initializer_list<std::pair<int, QString>>{{FieldFamilyName, u"schmidt"_s},
                                                            {FieldFirstNames, u"anna"_s},
                                                            {FieldBirthDate, u"03.04.1975"_s},
                                                            {FieldBirthplace, u"köln"_s},
                                                            {FieldHouseNumber, u"5"_s}}) {
            form.fields[size_t(f)]->setFocus(Qt::MouseFocusReason);
            EditingConsole::typeKeys(form.fields[size_t(f)], text);
        }
        QCOMPARE(state.recordFocusField(), int(FieldHouseNumber));
        QVERIFY(form.create->isVisible());
        QVERIFY(userClick(form.create));

        QCOMPARE(status, kCreatedOnServer);
        QCOMPARE(done, (QStringList{u"markFormSaved"_s, u"guestListChanged"_s, u"showGuestButtons"_s,
                                    u"checkAdmission"_s}));
        QCOMPARE(state.guests().size(), 1);
        QVERIFY(state.hasOpenGuest());
        QCOMPARE(form.searchField->text(), kSearchPrompt);
        QVERIFY2(h.messages.isEmpty(), qPrintable(h.messages.join(u'|')));

        done.clear();
        QVERIFY(userClick(form.remove));
        QCOMPARE(h.messages.size(), 1); // the question, answered "Ja"
        QCOMPARE(status, kDeletedOnServer);
        QCOMPARE(done, (QStringList{u"guestListChanged"_s, u"resetGuestView"_s}));
        QCOMPARE(state.guests().size(), 0);
    }

    // A letter that neither the token table nor Windows-1252 holds would reach the
    // server as "?": creating and changing are refused, naming the field, and nothing
    // is sent. Letters of the token table (Ł) are stored as before.
    void unstorableLetterRefused() {
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        const QString refusedFamily = u"Das Feld \"Familienname\" enthält das Zeichen \"Ж\", das nicht "
                                      u"gespeichert werden kann. Bitte ersetzen Sie es."_s;
        c.typeInto(FieldFamilyName, u"Жуков"_s);
        c.typeInto(FieldFirstNames, u"Łukasz"_s);
        c.typeInto(FieldBirthDate, u"03.04.1975"_s);
        c.typeInto(FieldBirthplace, u"Köln"_s);
        c.pressTab();
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), refusedFamily);
        QCOMPARE(statusKind(c.meldung()), StatusKind::Error);
        QCOMPARE(c.watched.count("addclientF.cgi"), 0);
        QCOMPARE(c.serverLines().size(), 1);
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Жуков"_s); // kept for mending

        // The birth name took the family name when the record was prepared: mended too.
        QCOMPARE(c.field(FieldBirthName)->text(), u"Жуков"_s);
        c.field(FieldFamilyName)->clear();
        c.typeInto(FieldFamilyName, u"Zukow"_s);
        c.field(FieldBirthName)->clear();
        c.pressTab();
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), kCreatedOnServer);
        QCOMPARE(c.serverGuests().size(), 2);

        // A change: refused before the stored record is deleted.
        c.openGuest(u"Müller Hans"_s);
        const QString before = c.serverLines().join(u'\n');
        c.answerQuestions(true);
        c.field(FieldPhone)->clear();
        c.typeInto(FieldPhone, u"Чай"_s);
        c.ui().Dokument->setCurrentIndex(2);
        c.click(c.ui().changedata);
        QCOMPARE(c.meldung(), u"Das Feld \"Telefon / Vorlieben\" enthält das Zeichen \"Ч\", das nicht "
                              u"gespeichert werden kann. Bitte ersetzen Sie es."_s);
        QCOMPARE(c.watched.count("delclientF.cgi"), 0);
        QCOMPARE(c.serverLines().join(u'\n'), before);
    }

    // A click on "Speichern" right after a refused birth date: the field keeps the
    // cursor and nothing is stored.
    void createRefusesUnderage() {
        EditingConsole c;
        QVERIFY(c.start());
        c.typeInto(FieldFamilyName, u"Jung"_s);
        c.typeInto(FieldFirstNames, u"Tim"_s);
        c.typeInto(FieldBirthplace, u"Bonn"_s);
        c.typeInto(FieldBirthDate, u"01.01.2010"_s);
        QVERIFY(c.shown(c.ui().SaveDatensatzN));
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), kUnder18);
        QCOMPARE(c.focused(), c.field(FieldBirthDate));
        QCOMPARE(c.watched.count("addclientF.cgi"), 0);
    }

    // Birthplace and birth date missing: the internal-contact question decides.
    void internalContact_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Ja") << true;
        QTest::newRow("Nein") << false;
    }
    void internalContact() {
        QFETCH(bool, yes);
        EditingConsole c;
        QVERIFY(c.start());
        c.answerQuestions(yes);
        c.typeInto(FieldFamilyName, u"Weber"_s);
        c.typeInto(FieldFirstNames, u"Eva"_s);
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.boxes,
                 QStringList{u"Achtung !: Dieser Kontakt wird als interner Kontakt behandelt. Es wird "
                             "keine OASIS Abfrage durchgeführt ! Fortfahren ?"_s});
        QCOMPARE(c.icons, QList<Dialogs::Icon>{Dialogs::Icon::Error});
        if (!yes) {
            QCOMPARE(c.watched.count("addclientF.cgi"), 0);
            QCOMPARE(c.field(FieldBirthplace)->text(), QString());
            return;
        }
        const QList<GuestRecord> stored = c.serverGuests();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][FieldBirthplace], u"INTERN"_s);
        QCOMPARE(stored[0][FieldBirthName], u"INTERN"_s);
        QCOMPARE(stored[0][FieldBirthDate], u"10.06.2026"_s);
        QCOMPARE(c.field(FieldBirthplace)->text(), u"INTERN"_s);
        QCOMPARE(c.meldung(), kCreatedOnServer);
    }

    // No branch chosen: the message box, nothing sent.
    void createWithoutBranch() {
        EditingConsole c;
        QVERIFY(c.start(false));
        c.answerQuestions(true);
        c.typeInto(FieldFamilyName, u"Weber"_s);
        c.editor->SaveDatensatzN_Click();
        QCOMPARE(c.boxes, QStringList{u"KORVALO Hinweis: Bitte zuerst eine Filiale wählen."_s});
        QCOMPARE(c.watched.count("addclientF.cgi"), 0);
    }

    // "Ändern" keeps the index number and its code, and stores new key digits.
    void changeGuest_data() {
        QTest::addColumn<int>("document");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("status");
        QTest::newRow("Reisepass, Ja") << 2 << true << kChanged;
        QTest::newRow("unknown document, Ja") << 5 << true << kChanged;
        QTest::newRow("no document chosen") << 0 << true << kChooseDocument;
        QTest::newRow("Nein") << 2 << false << QString();
    }
    void changeGuest() {
        QFETCH(int, document);
        QFETCH(bool, yes);
        QFETCH(QString, status);
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        const QString before = c.serverLines().value(0);
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.field(FieldPhone)->text(), u"Kaffee"_s);
        const QString code = c.main->state().openGuestKey();
        QCOMPARE(code, before.section(u"---"_s, 0, 0));

        c.answerQuestions(yes);
        c.h.keys = SequenceKeyDigits{8}; // none of the first encoding's digits
        c.field(FieldPhone)->clear();
        c.typeInto(FieldPhone, u"tee mit zitrone"_s);
        c.ui().Dokument->setCurrentIndex(document);
        c.click(c.ui().changedata);
        if (!status.isEmpty())
            QCOMPARE(c.meldung(), status);
        if (status != kChanged) {
            QCOMPARE(c.serverLines(), QStringList{before});
            QCOMPARE(c.watched.count("delclientF.cgi"), 0);
            return;
        }
        QCOMPARE(c.boxes,
                 QStringList{u"Frage: Achtung !!! Die Daten werden dauerhaft geändert. Wirklich ändern ?"_s});
        const QStringList lines = c.serverLines();
        QCOMPARE(lines.size(), 1);
        const QStringList oldCodes = before.split(u"---"_s);
        const QStringList newCodes = lines[0].split(u"---"_s);
        QCOMPARE(newCodes.value(0), code);
        QCOMPARE(c.main->state().openGuestKey(), code);
        // Fields 1 to 15 start with their key digit ('8' is code 56).
        for (int f = 1; f < kGuestFieldCount; ++f) {
            QVERIFY2((newCodes.value(f) + u'-').startsWith(u"56-"_s), qPrintable(newCodes.value(f)));
            QVERIFY(!(oldCodes.value(f) + u'-').startsWith(u"56-"_s));
        }

        const GuestRecord g = c.serverGuests().value(0);
        QCOMPARE(g[FieldIndex], storedGuest()[FieldIndex]);
        QCOMPARE(g[FieldPhone], u"Tee Mit Zitrone"_s);
        QCOMPARE(g[FieldDocument], document == 5 ? QString() : u"Reisepass"_s);
        QCOMPARE(g[FieldStatus], u"01.02.2020;AB12C;0"_s);
        QCOMPARE(c.ui().suchfeld->text(), editor::kSearchPrompt);
        // The changed guest stays open with its verdict and its buttons.
        for (const QPushButton* b : {c.ui().changedata, c.ui().deleteDatensatz, c.ui().sperr_butt})
            QVERIFY(c.shown(b));
        QVERIFY(!c.shown(c.ui().SaveDatensatzN));
        QVERIFY(!c.shown(c.ui().Command15)); // no OASIS address
        QVERIFY(c.shown(c.ui().TextOK));
        QCOMPARE(c.meldung(), kChanged);
        QCOMPARE(c.main->spielerdata().size(), 1);
        QVERIFY(c.main->spielerdata()[0].line().contains(u"---Tee Mit Zitrone---"_s));
    }

    void deleteGuest_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Ja") << true;
        QTest::newRow("Nein") << false;
    }
    void deleteGuest() {
        QFETCH(bool, yes);
        GuestRecord other = guest(u"EEeeEe02.02.1960BnBn"_s, u"Ernst"_s, u"Erika"_s, u"02.02.1960"_s,
                                  u"Neustadt"_s, u"01.02.2020;AB12C;0"_s);
        EditingConsole c({storedGuest(), other});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        c.answerQuestions(yes);
        c.click(c.ui().deleteDatensatz);
        QCOMPARE(c.boxes, QStringList{u"Frage: Achtung !!! Die Daten werden dauerhaft von Server gelöscht "
                                      "werden. Wirklich löschen ?"_s});
        if (!yes) {
            QCOMPARE(c.serverLines().size(), 2);
            QCOMPARE(c.watched.count("delclientF.cgi"), 0);
            QVERIFY(c.shown(c.ui().deleteDatensatz));
            return;
        }
        QCOMPARE(c.meldung(), kDeletedOnServer);
        const QList<GuestRecord> left = c.serverGuests();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0][FieldFamilyName], u"Ernst"_s);
        QCOMPARE(c.main->spielerdata().size(), 1);
        QVERIFY(c.main->spielerdata()[0].line().startsWith(u"EEeeEe"_s));
        QCOMPARE(c.field(FieldFamilyName)->text(), QString()); // the view was reset
        QVERIFY(!c.shown(c.ui().deleteDatensatz));
        QCOMPARE(c.serverStamp(), QByteArray("10.06.2026%2014:30:05"));

        // The search no longer finds the guest.
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.meldung(), u"Kein Datensatz gefunden !"_s);
    }

    // Enter in the question of an action that deletes, overwrites or drops answers
    // "Nein": the real box, its default button pressed by the key.
    void enterAnswersNein_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("question");
        QTest::newRow("Löschen") << u"delete"_s << kDeleteQuestion;
        QTest::newRow("Ändern") << u"change"_s << kChangeQuestion;
        QTest::newRow("Sperre aufheben") << u"lift"_s << kChangeQuestion;
        QTest::newRow("unsaved input") << u"discard"_s << u"Ungespeicherte Eingaben verwerfen?"_s;
    }
    void enterAnswersNein() {
        QFETCH(QString, action);
        QFETCH(QString, question);
        EditingConsole c({blockedGuest(u"BBbbBb01.01.1970HaHa"_s, u"Randale"_s)});
        QVERIFY(c.start());
        c.openGuest(u"Blum Bernd"_s);
        const QStringList before = c.serverLines();
        QStringList asked;
        Dialogs::setMessageHandler({}); // the real message box
        c.h.answer = [&asked](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog))
                asked << box->text();
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Return);
            return dialog.result();
        };
        if (action == u"delete"_s) {
            c.click(c.ui().deleteDatensatz);
        } else if (action == u"change"_s) {
            c.typeInto(FieldPhone, u"Tee"_s);
            c.click(c.ui().changedata);
        } else if (action == u"lift"_s) {
            c.click(c.ui().sperr_butt);
            c.click(c.ui().Option5);
            c.click(c.ui().blockCommand2);
        } else {
            c.typeInto(FieldFamilyName, u"Neumann"_s);
            c.click(c.ui().suchfeld);
        }
        QCOMPARE(asked, QStringList{question});
        QCOMPARE(c.serverLines(), before);
        QCOMPARE(c.watched.count("delclientF.cgi"), 0);
        if (action == u"discard"_s)
            QCOMPARE(c.field(FieldFamilyName)->text(), u"BlumNeumann"_s);
    }

    // Whatever empties the record form forgets the guest it showed: after a namesake
    // list opened from the block list there is nothing to delete, change or block.
    void emptiedFormActsOnNothing() {
        EditingConsole c({storedGuest(), blockedGuest(u"BBbbBb1"_s, u"Randale"_s),
                          blockedGuest(u"BBbbBb2"_s, u"Randale"_s)});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        QVERIFY(c.shown(c.ui().deleteDatensatz));
        c.main->Sperrliste_Click();
        c.main->chooseBlockListEntry(0);
        QCOMPARE(c.main->lastSearchOutcome(), SearchOutcome::Several);
        QCOMPARE(c.field(FieldFamilyName)->text(), QString());
        for (const QWidget* w :
             {static_cast<const QWidget*>(c.ui().deleteDatensatz),
              static_cast<const QWidget*>(c.ui().changedata), static_cast<const QWidget*>(c.ui().sperr_butt),
              static_cast<const QWidget*>(c.ui().TextOK), static_cast<const QWidget*>(c.ui().TextNO)})
            QVERIFY2(!c.shown(w), qPrintable(w->objectName()));
        QVERIFY(c.main->state().openGuestKey().isEmpty());

        // Even when a delete or change is asked for, nothing goes to the server.
        c.answerQuestions(true);
        c.editor->deleteDatensatz_Click();
        QCOMPARE(c.meldung(), kNoGuestOpen);
        QVERIFY(!c.editor->changedata_Click());
        QCOMPARE(c.watched.count("delclientF.cgi"), 0);
        QCOMPARE(c.serverLines().size(), 3);
    }

    // A stored block reason is shown as typed, and one longer than the box takes stays
    // whole through a block entry.
    void storedBlockReasons_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blanks next to token letters")
            << u"Herr123Kaya123muss123pausieren"_s << u"Herr Kaya muss pausieren"_s;
        const QString longReason = u"Wiederholt123aggressiv123gegen123Personal123und123Gaeste123"
                                   u"Polizei123informiert123am123Freitag"_s;
        QTest::newRow("longer than 65") << longReason << QString(longReason).replace(u"123"_s, u" "_s);
    }
    void storedBlockReasons() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        EditingConsole c({blockedGuest(u"BBbbBb1"_s, stored)});
        QVERIFY(c.start());
        c.openGuest(u"Blum Bernd"_s);
        QCOMPARE(c.ui().Sperrgrund->text(), shown);
        QVERIFY2(c.ui().TextNO->text().endsWith(u" - Grund: "_s + shown), qPrintable(c.ui().TextNO->text()));

        // A block entry that leaves the reason alone stores it unchanged.
        c.answerQuestions(true);
        c.click(c.ui().sperr_butt);
        c.click(c.ui().Option3);
        c.click(c.ui().blockCommand2);
        GuestRecord back = c.serverGuests().value(0);
        Escape_Fields(back); // the stored text, tokens and all
        QCOMPARE(back[FieldBlockReason], stored);
        QCOMPARE(c.serverGuests().value(0)[FieldStatus].section(u';', 2, 2), u"3"_s);
    }

    // The birth date box takes any length: a picker letter after a full date is
    // refused on leaving, and a longer stored date is neither cut nor stored cut.
    void birthDateHasNoLengthLimit() {
        GuestRecord g = storedGuest();
        g[FieldBirthDate] = u"01.06.1980 (ca.)"_s;
        EditingConsole c({g});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.field(FieldBirthDate)->text(), u"01.06.1980 (ca.)"_s);
        c.answerQuestions(true);
        c.typeInto(FieldPhone, u" Tee"_s);
        c.ui().Dokument->setCurrentIndex(1);
        c.click(c.ui().changedata);
        QCOMPARE(c.serverGuests().value(0)[FieldBirthDate], u"01.06.1980 (ca.)"_s);

        c.field(FieldBirthDate)->setFocus(Qt::MouseFocusReason);
        c.field(FieldBirthDate)->setText(u"01.06.1980\u017E"_s); // as the picker appends
        c.pressTab();
        QCOMPARE(c.field(FieldBirthDate)->text(), u"01.06.1980\u017E"_s);
        QCOMPARE(c.meldung(), kBirthDateCheck);
        QCOMPARE(c.focused(), c.field(FieldBirthDate));
    }

    // Typing into the search field over its prompt starts a new search text and keeps
    // the guest shown; the all-branch printout says why it cannot run while the block
    // panel is open.
    void searchFieldAndPanelLeaveTheGuest() {
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        QCOMPARE(c.ui().suchfeld->text(), kSearchPrompt);
        c.ui().suchfeld->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(c.ui().suchfeld, u"ab"_s);
        QCOMPARE(c.ui().suchfeld->text(), u"ab"_s);
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Müller"_s);
        QVERIFY(c.shown(c.ui().deleteDatensatz));

        c.click(c.ui().sperr_butt);
        c.main->Command13_Click();
        QCOMPARE(c.meldung(), status::closeBlockPanelFirst());
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Müller"_s);
    }

    // Typed but unsaved input is not lost to a click into the search field or another
    // branch: the console asks first, and "Nein" keeps the form and the focus.
    void unsavedInputIsAskedAbout_data() {
        QTest::addColumn<bool>("discard");
        QTest::addColumn<bool>("byBranch");
        QTest::newRow("search field, Nein") << false << false;
        QTest::newRow("search field, Ja") << true << false;
        QTest::newRow("branch list, Nein") << false << true;
    }
    void unsavedInputIsAskedAbout() {
        QFETCH(bool, discard);
        QFETCH(bool, byBranch);
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.answerQuestions(discard);
        c.typeInto(FieldFamilyName, u"Neumann"_s);
        if (byBranch)
            c.main->chooseBranch(0);
        else
            c.click(c.ui().suchfeld);
        QCOMPARE(c.boxes, QStringList{u"Frage: Ungespeicherte Eingaben verwerfen?"_s});
        QCOMPARE(c.field(FieldFamilyName)->text(), discard ? QString() : u"Neumann"_s);
        if (!discard) {
            QCOMPARE(c.focused(), c.field(FieldFamilyName));
            QCOMPARE(c.ui().suchfeld->text(), kSearchPrompt);
        }
        // A loaded guest left as it was is no unsaved input.
        c.boxes.clear();
        c.field(FieldFamilyName)->clear();
        c.openGuest(u"Müller Hans"_s);
        c.click(c.ui().suchfeld);
        QVERIFY(c.boxes.isEmpty());
    }

    // Closing the window (by the window manager or the close picture) with unsaved
    // input asks first; "Nein" keeps the console running with the input.
    void closingWithUnsavedInput_data() {
        QTest::addColumn<bool>("byPicture");
        QTest::addColumn<bool>("discard");
        QTest::newRow("window manager, Nein") << false << false;
        QTest::newRow("window manager, Ja") << false << true;
        QTest::newRow("close picture, Nein") << true << false;
        QTest::newRow("close picture, Ja") << true << true;
    }
    void closingWithUnsavedInput() {
        QFETCH(bool, byPicture);
        QFETCH(bool, discard);
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.answerQuestions(discard);
        const auto closeWindow = [&] {
            if (byPicture)
                c.click(c.ui().RX);
            else
                c.main->close();
        };
        c.openGuest(u"Müller Hans"_s);
        c.typeInto(FieldPhone, u" und Tee"_s);
        closeWindow();
        QCOMPARE(c.boxes, QStringList{u"Frage: Ungespeicherte Eingaben verwerfen?"_s});
        QCOMPARE(c.h.exitCodes, discard ? QList<int>{0} : QList<int>{});
        QCOMPARE(Dialogs::programEnding(), discard);
        if (!discard) {
            QVERIFY(c.main->isVisible());
            QCOMPARE(c.field(FieldPhone)->text(), u"Kaffee und Tee"_s);
        }
    }

    void closingWithoutInputAsksNothing() {
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.answerQuestions(false);
        c.openGuest(u"Müller Hans"_s);
        c.main->close();
        QVERIFY(c.boxes.isEmpty());
        QCOMPARE(c.h.exitCodes, QList<int>{0});
    }

    // A new guest takes the document chosen; a refused upload leaves the form and
    // "Speichern" for another try.
    void createKeepsDocumentAndRetries() {
        EditingConsole c;
        QVERIFY(c.start());
        c.answerQuestions(true);
        const GuestRecord typed = storedGuest();
        for (const int f : {int(FieldFamilyName), int(FieldFirstNames), int(FieldBirthDate),
                            int(FieldBirthplace), int(FieldTown)})
            c.typeInto(f, typed[size_t(f)]);
        c.ui().Dokument->setCurrentIndex(2); // Reisepass
        c.watched.refuseUploads = true;
        c.click(c.ui().SaveDatensatzN);
        QVERIFY2(c.meldung().contains(u"ERROR storage failure"_s), qPrintable(c.meldung()));
        QCOMPARE(c.field(FieldFamilyName)->text(), u"Müller"_s);
        QVERIFY(c.shown(c.ui().SaveDatensatzN));

        c.watched.refuseUploads = false;
        c.click(c.ui().SaveDatensatzN);
        QCOMPARE(c.meldung(), kCreatedOnServer);
        QCOMPARE(c.serverGuests().size(), 1);
        QCOMPARE(c.serverGuests()[0][FieldDocument], u"Reisepass"_s);
    }

    // With the server down the console says so, and a verdict from the local copy
    // carries the time of that copy; a block whose end has passed says that it holds.
    void staleDataAndEndedBlocks() {
        GuestRecord ended = storedGuest();
        ended[FieldStatus] = u"01.02.2020;AB12C;5;01.06.2026"_s;
        EditingConsole c({ended});
        QVERIFY(c.start());
        QVERIFY(!c.shown(c.ui().serverStatus));
        c.openGuest(u"Müller Hans"_s);
        QVERIFY(c.shown(c.ui().TextNO));
        QCOMPARE(c.ui().sperreAbgelaufen->text(),
                 u"Das Sperrende 01.06.2026 ist überschritten. Die Sperre gilt, bis sie aufgehoben wird."_s);
        QVERIFY(c.shown(c.ui().sperreAbgelaufen));
        QVERIFY(!c.shown(c.ui().datenStand));

        c.h.server.stop();
        c.openGuest(u"Müller Hans"_s);
        QVERIFY(c.shown(c.ui().serverStatus));
        QVERIFY2(c.ui().serverStatus->text().startsWith(u"Server nicht erreichbar – Daten vom 10.06.2026"_s),
                 qPrintable(c.ui().serverStatus->text()));
        QVERIFY(c.shown(c.ui().TextNO));
        QVERIFY(c.shown(c.ui().datenStand));
        QVERIFY(c.ui().datenStand->text().startsWith(u"(Stand: 10.06.2026"_s));
        // The search over all branches names the branches it could not refresh.
        c.answerQuestions(true);
        c.ui().suchfeld->setText(u"Müller"_s);
        c.main->nextsearch_Click();
        QCOMPARE(c.boxes.size(), 1);
        QVERIFY2(c.boxes[0].startsWith(u"Hinweis: Diese Filialen konnten nicht aktualisiert werden"_s) &&
                     c.boxes[0].endsWith(c.ui().Licname->text()),
                 qPrintable(c.boxes[0]));

        // Back again: the indicator goes with the next request that completes.
        QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
        c.openGuest(u"Müller Hans"_s);
        QVERIFY(!c.shown(c.ui().serverStatus));
        QVERIFY(!c.shown(c.ui().datenStand));
    }

    // The server goes down right after the delete of a change: the new version waits
    // on this computer and reaches the server with the next request for the branch, or
    // at the next start of the console.
    void uploadFailsAfterDelete_data() {
        QTest::addColumn<bool>("restart");
        QTest::newRow("next branch request") << false;
        QTest::newRow("restart of the console") << true;
    }
    void uploadFailsAfterDelete() {
        QFETCH(bool, restart);
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        const QString code = c.main->state().openGuestKey();
        c.watched.afterDelete = [&c] { c.h.server.stop(); };
        c.field(FieldPhone)->clear();
        c.typeInto(FieldPhone, u"Tee"_s);
        c.ui().Dokument->setCurrentIndex(1);
        c.click(c.ui().changedata);

        QCOMPARE(c.meldung(), kKeptInOutbox);
        QVERIFY(c.serverLines().isEmpty());
        QVERIFY(QFileInfo::exists(c.h.folders().outboxIni()));
        QCOMPARE(c.main->spielerdata().size(), 1);
        QCOMPARE(c.main->spielerdata()[0].field(FieldPhone), u"Tee"_s);

        std::unique_ptr<StartWindow> login;
        RecordEditor* editor = c.editor;
        if (restart) {
            // Back at the next start; the console starts as it does on the desk.
            c.stop();
            QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
            login = std::make_unique<StartWindow>(*c.h.context);
            QVERIFY(login->Form_Load());
            login->Command1_Click();
            QVERIFY(login->mainWindow());
            editor = login->mainWindow()->findChild<RecordEditor*>();
            QVERIFY(editor);
        } else {
            // Still down on the next branch load: the guest shows from the outbox.
            c.main->chooseBranch(0);
            QVERIFY(c.serverLines().isEmpty());
            QCOMPARE(c.main->spielerdata().size(), 1);
            QCOMPARE(c.main->spielerdata()[0].field(FieldPhone), u"Tee"_s);
            QTRY_COMPARE(c.meldung(), kKeptInOutbox);
            QVERIFY2(c.h.server.start(), qPrintable(c.h.server.errorString()));
            c.h.clock.set(kNow.addSecs(60));
            c.main->chooseBranch(0);
            QCOMPARE(c.main->spielerdata().size(), 1);
            QCOMPARE(c.main->spielerdata()[0].field(FieldPhone), u"Tee"_s);
        }
        const QStringList lines = c.serverLines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].section(u"---"_s, 0, 0), code);
        QCOMPARE(c.serverGuests()[0][FieldPhone], u"Tee"_s);
        QCOMPARE(editor->store().pendingCount(), 0);
    }

    // The server refuses the upload after the delete of a change: its text is shown,
    // the guest stays listed from this computer, and it is not sent again in a loop.
    void uploadRefusedAfterDelete() {
        EditingConsole c({storedGuest()});
        QVERIFY(c.start());
        c.openGuest(u"Müller Hans"_s);
        c.watched.afterDelete = [&c] { c.watched.refuseUploads = true; };
        c.typeInto(FieldPhone, u" Tee"_s);
        c.ui().Dokument->setCurrentIndex(1);
        c.click(c.ui().changedata);
        QVERIFY2(c.meldung().contains(u"ERROR storage failure"_s), qPrintable(c.meldung()));
        QVERIFY(!c.meldung().contains(u"erreichbar"_s));
        const int uploads = c.watched.count("addclientF.cgi");
        c.watched.refuseUploads = false;
        c.main->chooseBranch(0);
        c.main->chooseBranch(0);
        QCOMPARE(c.watched.count("addclientF.cgi"), uploads);
        QCOMPARE(c.main->spielerdata().size(), 1);
        QTRY_VERIFY(c.meldung().contains(u"ERROR storage failure"_s));
    }
};

QTEST_MAIN(TestRecordEditorUi)
#include "tst_record_editor_ui.moc"
