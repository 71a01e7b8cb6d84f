/*
 * Turns a guest record into the eight [DATEN] key-value pairs of the agent's job file. The
 * birthplace loses internal-contact markers, and every value is brought into a form Windows-1252
 * can hold.
 */
#include "oasis/agent_job.h"

#include "core/cp1252.h"

namespace korvalo::agentjob {

QString birthplaceForJob(const QString& birthplace) {
    // Exact, case-sensitive match: "Non" or " NON" is passed on as written.
    for (const char16_t* marker : {u"NON", u"non", u"intern", u"INTERN"}) {
        if (birthplace == QStringView(marker))
            return QString();
    }
    return birthplace;
}

QString codePageForm(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (unicodeToCp1252(c.unicode()) >= 0) {
            out += c;
            continue;
        }
        // The letter without its marks, where the code page holds that.
        QString base;
        // NFD splits a letter from its marks, e.g. Ş into S plus a combining cedilla; non-spacing
        // marks are dropped and only code-page parts are kept, giving "S".
        for (const QChar part : QString(c).normalized(QString::NormalizationForm_D)) {
            if (part.category() != QChar::Mark_NonSpacing && unicodeToCp1252(part.unicode()) >= 0)
                base += part;
        }
        // Nothing usable left: the original character stays.
        out += base.isEmpty() ? QString(c) : base;
    }
    return out;
}

QStringList guestKeys() {
    return {QStringLiteral("NN"),  QStringLiteral("VN"),  QStringLiteral("GEB"), QStringLiteral("GORT"),
            QStringLiteral("STR"), QStringLiteral("HNR"), QStringLiteral("PLZ"), QStringLiteral("ORT")};
}

QList<std::pair<QString, QString>> guestValues(const GuestRecord& record) {
    const QString values[] = {record[FieldFamilyName], record[FieldFirstNames],
                              record[FieldBirthDate],  birthplaceForJob(record[FieldBirthplace]),
                              record[FieldStreet],     record[FieldHouseNumber],
                              record[FieldPostcode],   record[FieldTown]};
    const QStringList keys = guestKeys();
    QList<std::pair<QString, QString>> out;
    // Keys and the array above share one order, eight entries each, so a change to guestKeys needs
    // the same change there.
    for (qsizetype i = 0; i < keys.size(); ++i)
        out.append({keys[i], codePageForm(values[i])});
    return out;
}

} // namespace korvalo::agentjob
