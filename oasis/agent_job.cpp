#include "oasis/agent_job.h"

#include "core/cp1252.h"

namespace korvalo::agentjob {

QString birthplaceForJob(const QString& birthplace) {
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
        for (const QChar part : QString(c).normalized(QString::NormalizationForm_D)) {
            if (part.category() != QChar::Mark_NonSpacing && unicodeToCp1252(part.unicode()) >= 0)
                base += part;
        }
        out += base.isEmpty() ? QString(c) : base;
    }
    return out;
}

QList<std::pair<QString, QString>> guestValues(const GuestRecord& record) {
    const auto value = [](const QString& text) { return codePageForm(text); };
    return {
        {QStringLiteral("NN"), value(record[FieldFamilyName])},
        {QStringLiteral("VN"), value(record[FieldFirstNames])},
        {QStringLiteral("GEB"), value(record[FieldBirthDate])},
        {QStringLiteral("GORT"), value(birthplaceForJob(record[FieldBirthplace]))},
        {QStringLiteral("STR"), value(record[FieldStreet])},
        {QStringLiteral("HNR"), value(record[FieldHouseNumber])},
        {QStringLiteral("PLZ"), value(record[FieldPostcode])},
        {QStringLiteral("ORT"), value(record[FieldTown])},
    };
}

} // namespace korvalo::agentjob
