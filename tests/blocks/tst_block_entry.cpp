// The block panel: options and their side effects, the new status and reason of
// Enter_Block, and the two-click chip-card deletion.

#include "blocks/block_entry.h"
#include "core/clock.h"
#include "records/editor_rules.h"

#include <QTest>

using namespace korvalo;
using namespace korvalo::blockentry;
using namespace Qt::StringLiterals;

// Registers ChipClick with Qt's meta-type system so QList<ChipClick> can be a data column and be
// read back with QFETCH in chipCardDeletion.
Q_DECLARE_METATYPE(korvalo::blockentry::ChipClick)

namespace {

const QDate kPicker(2027, 6, 10); // today plus 12 months

// Reads the literal as UTF-8, so umlauts and ß in the data rows become the intended characters.
QString s(const char* text) {
    return QString::fromUtf8(text);
}
// Splits a script such as "open|option 5|untick" into its steps at each '|'.
QStringList steps(const char* list) {
    return s(list).split(u'|');
}

// Runs the panel steps of a script: "open", "option N" (a block kind), "tick",
// "untick", "date DD.MM.YYYY", "reason TEXT".
void runSteps(BlockPanel& panel, const QString& status, const QStringList& steps) {
    for (const QString& step : steps) {
        // The argument is everything after the first blank, so "reason Spieler wünscht Sperre"
        // gives the whole phrase "Spieler wünscht Sperre", not just its first word.
        const QString arg = step.section(u' ', 1);
        // Plain steps must match exactly and the others by prefix; an unknown step records a
        // failure through QFAIL and leaves runSteps.
        if (step == u"open")
            Open_Panel(panel, status);
        else if (step.startsWith(u"option "))
            selectOption(panel, BlockKind(arg.toInt()));
        else if (step == u"tick")
            setUnlimited(panel, true);
        else if (step == u"untick")
            setUnlimited(panel, false);
        else if (step.startsWith(u"date "))
            changeEndDate(panel, parseDate(arg));
        else if (step.startsWith(u"reason "))
            typeReason(panel, arg);
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

} // namespace

class TestBlockEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // unlimited and reason are set on the panel before "open" runs, so rows can check whether
    // opening keeps or overwrites them.
    void enterBlock_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("unlimited"); // Dsperre before opening
        QTest::addColumn<QString>("reason"); // Sperrgrund before opening
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("reasonBox"); // Sperrgrund just before saving
        QTest::addColumn<QString>("newStatus");
        QTest::addColumn<QString>("storedReason");

        const QString empty;
        // Kind 0 becomes kind 3 and "unbestimmt" stays ticked, so the end part is "-"; in the
        // stored reason each blank is written as "123".
        QTest::newRow("self exclusion without end")
            << s("01.02.2020;12345;0") << true << empty
            << steps("open|option 3|reason Spieler wünscht Sperre") << s("Spieler wünscht Sperre")
            << s("01.02.2020;12345;3;-") << s("Spieler123wünscht123Sperre");
        // Unticking enables the picker, and the typed date goes into both the play pause reason
        // and the fourth part of the status.
        QTest::newRow("play pause until a date")
            << s("01.02.2020;12345;0") << true << empty << steps("open|option 5|untick|date 15.03.2026")
            << s("Spielpause - selbst ausgesprochen - bis 15.03.2026") << s("01.02.2020;12345;5;15.03.2026")
            << s("Spielpause123-123selbst123ausgesprochen123-123bis12315.03.2026");
        // Choosing option 0 leaves the reason box as it was, but the stored reason comes out
        // empty.
        QTest::newRow("lifting a block")
            << s("01.02.2020;12345;2;-") << true << s("Randale im Spielraum") << steps("open|option 0")
            << s("Randale im Spielraum") << s("01.02.2020;12345;0;-") << empty;
        // Opening kind 4 ticks "unbestimmt" although it was unticked, so the stored end 01.01.2027
        // becomes "-" and the reason is emptied.
        QTest::newRow("opening kind 4 empties the reason")
            << s("01.02.2020;12345;4;01.01.2027") << false << s("Beleidigung") << steps("open") << empty
            << s("01.02.2020;12345;4;-") << empty;
        QTest::newRow("opening kind 5 without end")
            << s("01.02.2020;12345;5;-") << true << s("alt") << steps("open")
            << s("Spielpause - selbst ausgesprochen - ") << s("01.02.2020;12345;5;-")
            << s("Spielpause123-123selbst123ausgesprochen123-123");
        // The status ends on 31.12.2026 and "unbestimmt" starts unticked, yet the expected date is
        // the picker's 10.06.2027 in both the reason and the status.
        QTest::newRow("opening kind 5 with end")
            << s("01.02.2020;12345;5;31.12.2026") << false << s("alt") << steps("open")
            << s("Spielpause - selbst ausgesprochen - bis 10.06.2027") << s("01.02.2020;12345;5;10.06.2027")
            << s("Spielpause123-123selbst123ausgesprochen123-123bis12310.06.2027");
        // Ticking turns the stored end into "-" but leaves the reason text that option 5 wrote
        // with the picker date.
        QTest::newRow("ticking keeps the play pause reason")
            << s("01.02.2020;12345;0") << false << empty << steps("open|option 5|tick")
            << s("Spielpause - selbst ausgesprochen - bis 10.06.2027") << s("01.02.2020;12345;5;-")
            << s("Spielpause123-123selbst123ausgesprochen123-123bis12310.06.2027");
        // Option 2 keeps "Randale": only the play pause reason follows the picker date, while the
        // status still takes 01.01.2030 as its end.
        QTest::newRow("date change rewrites only the play pause")
            << s("01.02.2020;12345;0") << false << s("Randale") << steps("open|option 2|date 01.01.2030")
            << s("Randale") << s("01.02.2020;12345;2;01.01.2030") << s("Randale");
        // The fifth part "extra" is dropped, and the old end gives way to "-" because "unbestimmt"
        // is ticked.
        QTest::newRow("later parts dropped")
            << s("01.02.2020;12345;1;01.01.2025;extra") << true << s("Streit") << steps("open|option 1")
            << s("Streit") << s("01.02.2020;12345;1;-") << s("Streit");
        // Kind 9 opens as kind 0, so the reason box keeps "x" but the stored reason is empty.
        QTest::newRow("unknown kind opens without block")
            << s("01.02.2020;12345;9") << true << s("x") << steps("open") << s("x")
            << s("01.02.2020;12345;0;-") << empty;
        // A status of one part gets an empty second part, hence the two semicolons in
        // "01.02.2020;;2;-".
        QTest::newRow("status of one part") << s("01.02.2020") << true << empty << steps("open|option 2")
                                            << empty << s("01.02.2020;;2;-") << empty;
    }
    void enterBlock() {
        QFETCH(QString, status);
        QFETCH(bool, unlimited);
        QFETCH(QString, reason);
        QFETCH(QStringList, steps);
        QFETCH(QString, reasonBox);
        QFETCH(QString, newStatus);
        QFETCH(QString, storedReason);

        // The panel is set up as the window would leave it before opening, with kPicker as the
        // picker's date.
        BlockPanel panel;
        panel.unlimited = unlimited;
        panel.endDate = kPicker;
        panel.reason = reason;
        runSteps(panel, status, steps);
        QCOMPARE(panel.reason, reasonBox);
        // After any sequence of steps the picker is enabled exactly when "unbestimmt" is unticked.
        QCOMPARE(panel.datePickerEnabled(), !panel.unlimited);

        GuestRecord open;
        open[FieldIndex] = QStringLiteral("HMMr01061980");
        open[FieldFamilyName] = QStringLiteral("Müller");
        open[FieldStatus] = status;
        int document = editor::kDocumentChoose;
        // The panel and the document choice are passed in, and the document is changed through its
        // reference.
        const GuestRecord changed = Enter_Block(open, panel, document);
        QCOMPARE(changed[FieldStatus], newStatus);
        QCOMPARE(changed[FieldBlockReason], storedReason);
        // Only the status and the block reason may change; the other fields of the record carry
        // over as they were.
        QCOMPARE(changed[FieldFamilyName], open[FieldFamilyName]);
        QCOMPARE(changed[FieldIndex], open[FieldIndex]);
        // The change action needs a document: "Bitte auswählen." becomes "- Unbekannt -".
        QCOMPARE(document, editor::kDocumentUnknown);
    }

    // Choosing a third-party exclusion ticks "unbestimmt", disables the picker and clears the
    // reason, even a reason such as "alt".
    void thirdPartyTicksUnlimited() {
        BlockPanel panel;
        panel.unlimited = false;
        panel.endDate = kPicker;
        panel.reason = QStringLiteral("alt");
        selectOption(panel, BlockKind::ThirdPartyExclusion);
        QVERIFY(panel.unlimited);
        QVERIFY(!panel.datePickerEnabled());
        QCOMPARE(panel.reason, QString());
    }

    // A document that is already chosen (2 here, not kDocumentChoose) is left alone, even for an
    // empty record.
    void chosenDocumentStays() {
        BlockPanel panel;
        int document = 2;
        Enter_Block(GuestRecord{}, panel, document);
        QCOMPARE(document, 2);
    }

    // A typed reason of 70 characters is cut to kReasonMaxLength.
    void reasonLimit() {
        BlockPanel panel;
        typeReason(panel, QString(70, u'a'));
        QCOMPARE(panel.reason.size(), kReasonMaxLength);
        // A longer reason stored by a branch stays whole, may be shortened, never grows.
        panel.reason = QString(80, u'b');
        typeReason(panel, QString(81, u'b'));
        QCOMPARE(panel.reason.size(), 80);
        typeReason(panel, QString(79, u'b'));
        QCOMPARE(panel.reason.size(), 79);
    }

    // The reason as typed: a stored blank ("123") is never read as part of a token.
    void shownReasons_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::newRow("blanks") << u"Randale123im123Spielraum"_s << u"Randale im Spielraum"_s;
        QTest::newRow("rr1 across a blank")
            << u"Herr123Kaya123muss123pausieren"_s << u"Herr Kaya muss pausieren"_s;
        QTest::newRow("list line holds ß across a blank")
            << u"Herr123Kaya123muß23pausieren"_s << u"Herr Kaya muss pausieren"_s;
        QTest::newRow("editor holds the letters")
            << u"He\u015523Kaya123mu\u00DF23pausieren"_s << u"Herr Kaya muss pausieren"_s;
        QTest::newRow("a token inside a word") << u"ss2ahin123sperrt"_s << u"şahin sperrt"_s;
        QTest::newRow("umlaut") << u"Hausverbot123für123Ali"_s << u"Hausverbot für Ali"_s;
    }
    void shownReasons() {
        QFETCH(QString, field);
        // QTEST compares shownReason(field) with the "shown" column of the current row.
        QTEST(shownReason(field), "shown");
    }

    void options() {
        const auto opts = blockOptions();
        // Six options, and objectName does not follow the kind: "keine Sperre" is Option5 and
        // PlayPause is Option6.
        QCOMPARE(opts.size(), std::size_t(6));
        QCOMPARE(opts.front().objectName, QStringLiteral("Option5"));
        QCOMPARE(opts.front().caption, QStringLiteral("keine Sperre"));
        QCOMPARE(optionOf(BlockKind::PlayPause).objectName, QStringLiteral("Option6"));
        QCOMPARE(optionOf(BlockKind::HouseBanBranch).caption,
                 QStringLiteral("Hausverbot nur für die Filiale wo registriert"));
        // Pins the caption's exact width: 18 blanks between "unbestimmt" and "bis".
        QCOMPARE(kUnlimitedCaption, QStringLiteral("unbestimmt") + QString(18, u' ') + QStringLiteral("bis"));
    }

    // The first click asks; only a click while the question is still shown deletes.
    void chipCardDeletion_data() {
        QTest::addColumn<QStringList>("meldungBeforeClicks"); // "=" keeps what the last click left
        QTest::addColumn<QList<ChipClick>>("clicks");
        // With an empty message the first click answers Ask; the question it leaves is still shown
        // on the second click, which answers Delete.
        QTest::newRow("two clicks") << QStringList{QString(), QStringLiteral("=")}
                                    << QList<ChipClick>{ChipClick::Ask, ChipClick::Delete};
        // "Datensatz gefunden." replaces the question, so the second click asks again and only the
        // third one deletes.
        QTest::newRow("other text in between")
            << QStringList{QString(), QStringLiteral("Datensatz gefunden."), QStringLiteral("=")}
            << QList<ChipClick>{ChipClick::Ask, ChipClick::Ask, ChipClick::Delete};
    }
    void chipCardDeletion() {
        QFETCH(QStringList, meldungBeforeClicks);
        QFETCH(QList<ChipClick>, clicks);
        QString meldung;
        for (qsizetype i = 0; i < clicks.size(); ++i) {
            if (meldungBeforeClicks.at(i) != u"=")
                meldung = meldungBeforeClicks.at(i);
            const ChipClick click = chipDeleteClicked(meldung);
            QCOMPARE(click, clicks.at(i));
            // Stands in for the panel, which shows the question after Ask so that the next click
            // can be recognised.
            if (click == ChipClick::Ask)
                meldung = kChipDeleteQuestion;
        }
        GuestRecord open;
        open[FieldChipCard] = QStringLiteral("0815-4711");
        // withoutChipCard returns a copy of the record with the chip-card field emptied.
        QCOMPARE(withoutChipCard(open)[FieldChipCard], QString());
    }
};

QTEST_APPLESS_MAIN(TestBlockEntry)
#include "tst_block_entry.moc"
