/*
 * Shows a branch line by its caption when it parses; any other line is shown unchanged.
 */
#include "widgets/branch_entry_delegate.h"

#include "records/branch_registry.h"

namespace korvalo {

QString BranchEntryDelegate::displayText(const QVariant& value, const QLocale&) const {
    const QString line = value.toString();
    const std::optional<BranchEntry> entry = parseBranchEntry(line);
    return entry ? branchCaption(*entry) : line;
}

} // namespace korvalo
