#pragma once

#include "blocks/block_list_rules.h"
#include "journal/journal_entry.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace korvalo::journal {

// What the window Änderungsprotokoll shows of the records of its period.
struct Filter {
    QString branchKey;  // empty: every branch
    QString guestWords; // every word in the guest's name (as the search folds it) or index
    QString guestIndex; // empty: every guest; else exactly this encoded index
    std::optional<Action> action;

    bool matches(const Record& record) const;
};

// A block status in one line: "Spielpause bis 31.12.2026, Wunsch des Gastes".
QString blockStatusText(const BlockStatus& status);
// The branch as shown: "AB12C Neustadt Halle".
QString branchText(const Entry& entry);
// The guest as shown: "Müller Hans 01.06.1980 Halle".
QString guestText(const Entry& entry);
// The action with what names it: "OASIS-Auftrag: SPERRE".
QString actionText(const Entry& entry);
// The outcome with the server's text: "abgelehnt: ERROR …".
QString outcomeText(const Record& record);
// The branches the records name, by key, each with the label of its newest record.
QList<QPair<QString, QString>> branchesOf(const QList<Record>& records);

// The table of the window: the records that pass the filter, newest first.
class TableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        TimeColumn,
        UserColumn,
        LevelColumn,
        BranchColumn,
        GuestColumn,
        ActionColumn,
        BeforeColumn,
        AfterColumn,
        OutcomeColumn,
        ColumnCount
    };

    explicit TableModel(QObject* parent = nullptr);

    // The records of the period, in the order they were written.
    void setRecords(QList<Record> records);
    void setFilter(Filter filter);
    const Filter& filter() const { return m_filter; }

    // The records shown, in the order they were written (for the exports).
    QList<Record> shownInWrittenOrder() const;
    const Record& recordAt(int row) const { return m_shown.at(row); }
    const QList<Record>& allRecords() const { return m_all; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void refilter();

    QList<Record> m_all;   // written order
    QList<Record> m_shown; // newest first
    Filter m_filter;
};

// The printout of records (in the order given): title with period and account, then per
// record a line with time, branch, guest, action and outcome and, below it, what the
// block was before and after and the server's text, where there is one.
QList<PrintPage> printPages(const QList<Record>& records, const QDate& from, const QDate& to,
                            const QString& account);

} // namespace korvalo::journal
