#pragma once

#include <QStyledItemDelegate>

namespace korvalo {

// Branch lists keep each entry's full line (postcode---name---key---since) as their
// data; this delegate shows postcode and name.
class BranchEntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant& value, const QLocale& locale) const override;
};

} // namespace korvalo
