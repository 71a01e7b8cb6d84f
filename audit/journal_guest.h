#pragma once

#include "journal/journal_entry.h"
#include "records/codec.h"

#include <QString>
#include <QStringView>

namespace korvalo::journal {

// A guest's block as the journal records it, from the 16 fields as the editor holds
// them (tokens back to letters): the kind by its short name ("Spielpause"), the end
// date of field 15 and the reason of field 14 as the operator typed it. A guest
// without a block (kind 0) has an empty status; a status the console cannot read is
// recorded as "Sperre" with its text as reason, so it is never taken for no block.
BlockStatus blockStatusOf(const GuestRecord& fields);
// The same for a guest as a guest list holds it.
BlockStatus blockStatusOf(const DecodedGuest& guest);

// The action of a change from before to after: a block that now holds where none or
// another held is a block entry, a block that no longer holds a block lift, anything
// else a change of the guest's data.
Action changeAction(const BlockStatus& before, const BlockStatus& after);

// The code text of an index number as the server addresses the guest (field 0 with the
// account's fixed key digit), the same for every console of the account.
QString encodedIndexOf(QStringView indexNumber, QStringView accountId);

} // namespace korvalo::journal
