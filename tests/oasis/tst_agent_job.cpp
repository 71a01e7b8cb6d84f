// The guest values of an OASIS agent job: the internal-contact markers of the place of
// birth, and letters the job file's code page lacks.

#include "oasis/agent_job.h"

#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

class TestAgentJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void birthplace_data() {
        QTest::addColumn<QString>("birthplace");
        QTest::addColumn<QString>("written");
        for (const QString& marker : {u"NON"_s, u"non"_s, u"intern"_s, u"INTERN"_s})
            QTest::newRow(qPrintable(marker)) << marker << QString();
        // Only those four spellings, and only the whole text.
        for (const QString& place : {u"Intern"_s, u"Non"_s, u"intern "_s, u"Internat"_s, u"Bonn"_s})
            QTest::newRow(qPrintable(place)) << place << place;
    }
    void birthplace() {
        QFETCH(QString, birthplace);
        QFETCH(QString, written);
        QCOMPARE(agentjob::birthplaceForJob(birthplace), written);
        GuestRecord record;
        record[FieldBirthplace] = birthplace;
        QCOMPARE(agentjob::guestValues(record).at(3), std::pair(u"GORT"_s, written));
    }

    void codePage_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("code page letters stay") << u"Renée Müller"_s << u"Renée Müller"_s;
        QTest::newRow("capital with cedilla") << u"Şuekrue"_s << u"Suekrue"_s;
        QTest::newRow("double acute, caron") << u"Őrs Čapek"_s << u"Ors Capek"_s;
        QTest::newRow("no base letter") << u"Ł€"_s << u"Ł€"_s;
    }
    void codePage() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(agentjob::codePageForm(value), written);
    }

    // Every guest value in the order the agent's file lists them.
    void guestValueOrder() {
        GuestRecord r;
        for (int i = 0; i < kGuestFieldCount; ++i)
            r[size_t(i)] = u"f"_s + QString::number(i);
        const QList<std::pair<QString, QString>> expected{
            {u"NN"_s, u"f1"_s},  {u"VN"_s, u"f2"_s},   {u"GEB"_s, u"f5"_s}, {u"GORT"_s, u"f6"_s},
            {u"STR"_s, u"f9"_s}, {u"HNR"_s, u"f11"_s}, {u"PLZ"_s, u"f7"_s}, {u"ORT"_s, u"f8"_s}};
        QCOMPARE(agentjob::guestValues(r), expected);
    }
};

QTEST_GUILESS_MAIN(TestAgentJob)
#include "tst_agent_job.moc"
