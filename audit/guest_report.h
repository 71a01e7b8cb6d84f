#pragma once

#include "blocks/block_list_rules.h"
#include "journal/journal_entry.h"
#include "records/codec.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace korvalo::journal {

// The guests of one branch as the console holds them (loaded or from its copy).
struct BranchGuests {
    QString key;
    QString label;
    GuestList guests;
};

// What an Auskunft is made from: the open guest, the branches to look through (the
// caller decides how their guests are loaded), the journal's records and who asks.
struct GuestReportInput {
    GuestRecord guest; // as the editor holds it (tokens as letters)
    QList<BranchGuests> branches;
    QList<Record> journal; // written order
    QString accountId;
    QString user;
    QDateTime now;
};

// One branch where the same person is registered.
struct ReportBranch {
    QString key;
    QString label;
    GuestRecord fields;    // every stored field, tokens as letters, "xy" as empty
    QString encodedIndex;  // addresses the guest on the server and in the journal
    BlockStatus block;     // as stored now
    QList<Record> history; // the journal's records of this guest in this branch
};

struct GuestReport {
    QString guestName; // "Hans Müller"
    QString birthDate;
    QString accountId;
    QString user;
    QDateTime created;
    QList<ReportBranch> branches;
};

// The same person: family name and first names alike as the search compares them
// (letter case, accents and ä/ae not told apart), and the same birth date.
bool samePerson(const GuestRecord& a, const GuestRecord& b);

// Finds every registration of the guest in the branches and its history.
GuestReport buildGuestReport(const GuestReportInput& input);

// The cover text: what the report holds, for whom, when and by whom.
QString reportCoverText(const GuestReport& report);
// The pages of the report (A4 upright, as the printing service prints).
QList<PrintPage> reportPages(const GuestReport& report);
// "Auskunft Hans Müller": the name the report is recorded and titled with.
QString reportTitle(const GuestReport& report);

} // namespace korvalo::journal
