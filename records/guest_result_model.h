#pragma once

#include "records/guest_list.h"

#include <QAbstractListModel>

namespace korvalo {

// Ergebnisse as a model over the decoded guests: a row's text, the result entry
// (display text, 40 blanks, index number), is made only when the view asks for it.
class GuestResultModel final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setRows(GuestResultRows rows);
    void clear() { setRows({}); }
    const GuestResultRows& rows() const { return m_rows; }
    // Every entry in row order.
    QStringList entries() const { return m_rows.entries(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    GuestResultRows m_rows;
};

} // namespace korvalo
