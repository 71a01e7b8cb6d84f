/*
 * Presents GuestResultRows as a flat list model: setRows swaps the rows inside a model reset, and
 * each row's text is built only when asked for.
 */
#include "records/guest_result_model.h"

namespace korvalo {

void GuestResultModel::setRows(GuestResultRows rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int GuestResultModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for child rows, and a flat list has none.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant GuestResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    return m_rows.entry(index.row());
}

} // namespace korvalo
