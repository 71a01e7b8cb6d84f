/*
 * Decides whether a status text is an error and shows it in the label meldung with the matching
 * colours. statusKind first tries exact matches against the fixed error texts, then texts that
 * begin like an error, and treats anything else as a note; showStatus uses that kind to pick the
 * look.
 */
#include "app/status_line.h"

#include "app/status_texts.h"
#include "core/cp1252.h"
#include "records/editor_rules.h"
#include "records/record_store.h"

#include <QLabel>

namespace korvalo {

namespace {

// Texts that are errors as a whole.
const QString* const kErrorTexts[] = {
    &editor::kPostcodeCheck,  &editor::kBirthDateCheck, &editor::kBirthDateInFuture, &editor::kUnder18,
    &editor::kMissingInput,   &editor::kDuplicate,      &editor::kUploadFailed,      &editor::kDeleteFailed,
    &editor::kChooseDocument, &editor::kKeptInOutbox,   &editor::kOutboxNotWritten,  &editor::kDeleteUnknown,
};

// Texts that are errors by their beginning (they carry a name, a reason or a time).
const QString errorPrefixes[] = {
    status::printFailed(QString()).trimmed(), QStringLiteral("Server nicht erreichbar"),
    outsideCp1252Refusal(u"", u"").section(u'"', 0, 0), // "Das Feld "
};

} // namespace

StatusKind statusKind(QStringView text) {
    for (const QString* error : kErrorTexts) {
        if (text == *error)
            return StatusKind::Error;
    }
    // The prefix test catches errors with a variable tail. The print-failure prefix is the
    // sentence printFailed builds with an empty reason, trimmed of the space left where the reason
    // would go.
    for (const QString& prefix : errorPrefixes) {
        if (text.startsWith(prefix))
            return StatusKind::Error;
    }
    return StatusKind::Note;
}

void showStatus(QLabel* meldung, QStringView text) {
    const StatusKind kind = statusKind(text);
    const char* look = kind == StatusKind::Error ? "error" : "note";
    // The kind property remembers the current look, so the style sheet is reset only when the kind
    // changes. On a fresh label the property is empty and differs from both looks, so the first
    // call always styles it.
    if (meldung->property("kind").toByteArray() != look) {
        meldung->setProperty("kind", QByteArray(look));
        meldung->setStyleSheet(kind == StatusKind::Error
                                   ? QStringLiteral("background: #fde8e8; color: #b3121b;")
                                   : QStringLiteral("background: #eef2f7; color: #1f3a5f;"));
    }
    meldung->setText(text.toString());
}

} // namespace korvalo
