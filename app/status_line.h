#pragma once

#include <QStringView>

class QLabel;

namespace korvalo {

// What a text of the status line meldung is: an ordinary note, or an error the
// operator must not overlook (refused input, a request that failed, data not stored).
enum class StatusKind { Note, Error };

// The kind of one of the console's fixed status texts; every text not known as an
// error is a note.
StatusKind statusKind(QStringView text);

// Shows text in the status line, errors in red.
void showStatus(QLabel* meldung, QStringView text);

} // namespace korvalo
