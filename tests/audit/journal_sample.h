/*
 * Builds a small journal of five writes in two branches and writes it into a folder through
 * journal::Writer, so tests get a known journal. sampleWrites gives the rows in ascending time,
 * sampleToday gives the moment the tests treat as now, and writeSampleJournal replays each row.
 * For each row it moves a FixedClock to the row's time before begin, and two seconds later before
 * complete, so each entry carries its row's times and the outcome that row names.
 */
#pragma once

// A small journal of five writes in two branches over two months, for the window's
// tests and pictures.

#include "core/clock.h"
#include "journal/journal_writer.h"
#include "tests/journal/journal_fixture.h"

#include <QString>

namespace korvalo::test {

// One row of the sample. The fields up to after are copied into a journal::Entry for begin;
// outcome and text are handed to complete, so they describe how the write ended rather than what
// was asked. Rows are written positionally in member order, so reordering these fields changes
// every row.
struct SampleWrite {
    QDateTime time;
    QString branchKey;
    QString branchLabel;
    QString guestIndex;
    QString guestName;
    journal::Action action;
    QString detail;
    journal::BlockStatus before;
    journal::BlockStatus after;
    journal::Outcome outcome;
    QString text;
};

// Today for the window: the day of the newest write.
inline QDateTime sampleToday() {
    // Same day as the last row but at 17:00, after its 08:00 write, so every sample write lies at
    // or before this moment.
    return hallTime(2026, 12, 15, 17, 0, 0);
}

inline QList<SampleWrite> sampleWrites() {
    using journal::Action;
    using journal::Outcome;
    // One status serves as the first row's after and the third row's before, so the refused lift
    // refers to the same pause that was entered.
    const journal::BlockStatus pause{QStringLiteral("Spielpause"), QDate(2027, 5, 31),
                                     QStringLiteral("Spielpause - selbst ausgesprochen")};
    // Rows run oldest to newest. The third is refused with a text, the fourth ends in the outbox,
    // and the fifth has no guest index or name, which the window shows as an empty guest.
    return {
        {hallTime(2026, 11, 20, 10, 0, 0),
         QStringLiteral("AB12C"),
         QStringLiteral("Neustadt Halle"),
         QStringLiteral("61-72-83"),
         QStringLiteral("Müller Hans 01.06.1980 Halle"),
         Action::BlockEntry,
         {},
         {},
         pause,
         Outcome::Ok,
         {}},
        {hallTime(2026, 12, 1, 9, 0, 0),
         QStringLiteral("CD34E"),
         QStringLiteral("Altstadt"),
         QStringLiteral("44-55"),
         QStringLiteral("Schmidt Eva 12.03.1975 Köln"),
         Action::Create,
         {},
         {},
         {},
         Outcome::Ok,
         {}},
        {hallTime(2026, 12, 10, 11, 0, 0),
         QStringLiteral("AB12C"),
         QStringLiteral("Neustadt Halle"),
         QStringLiteral("61-72-83"),
         QStringLiteral("Müller Hans 01.06.1980 Halle"),
         Action::BlockLift,
         {},
         pause,
         {},
         Outcome::Refused,
         QStringLiteral("ERROR nicht erlaubt")},
        {hallTime(2026, 12, 14, 16, 0, 0),
         QStringLiteral("CD34E"),
         QStringLiteral("Altstadt"),
         QStringLiteral("90-91"),
         QStringLiteral("Meyer Hans 07.07.1990 Bonn"),
         Action::Change,
         {},
         {},
         {},
         Outcome::InOutbox,
         {}},
        {hallTime(2026, 12, 15, 8, 0, 0),
         QStringLiteral("AB12C"),
         QStringLiteral("Neustadt Halle"),
         {},
         {},
         Action::OasisJob,
         QStringLiteral("RUN"),
         {},
         {},
         Outcome::Ok,
         {}},
    };
}

// Writes the sample into the journal folder: each write begun and completed a few
// seconds later.
inline bool writeSampleJournal(const QString& folder) {
    // The writer is given this clock, and the loop moves it before each begin and each complete.
    FixedClock clock(sampleToday());
    journal::Writer writer(folder, clock, QStringLiteral("kasse1"));
    writer.setAccessLevel(QStringLiteral("Vollzugriff"));
    bool ok = true;
    for (const SampleWrite& w : sampleWrites()) {
        // Begin at the row's time; for example, the first row begins at 10:00:00 and completes at
        // 10:00:02.
        clock.set(w.time);
        journal::Entry e;
        e.branchKey = w.branchKey;
        e.branchLabel = w.branchLabel;
        e.guestIndex = w.guestIndex;
        e.guestName = w.guestName;
        e.action = w.action;
        e.detail = w.detail;
        e.before = w.before;
        e.after = w.after;
        bool written = false;
        const QString id = writer.begin(e, &written);
        clock.set(w.time.addSecs(2));
        // Once ok is false, && skips complete for later rows, although begin still runs for each
        // row; a failed begin (written false) also counts as failure.
        ok = ok && written && writer.complete(id, w.outcome, w.text);
    }
    // Callers such as the window test's init check this, so one failed write fails that test's
    // setup.
    return ok;
}

} // namespace korvalo::test
