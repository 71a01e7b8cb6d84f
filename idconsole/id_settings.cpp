#include "idconsole/id_settings.h"

#include "records/codec.h"

namespace korvalo {

QList<SettingWrite> idSettingWrites(const IdPanelValues& v, KeyDigitSource& keys) {
    const QString clients = QStringLiteral("clients");
    auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    auto coded = [&keys](int code, const QString& value) {
        return value.isEmpty() ? QString() : Encode_Setting(code, value, keys);
    };
    QList<SettingWrite> w;
    auto put = [&](const char* key, const QString& value, const char* typedIn = "") {
        const QString caption = QString::fromUtf8(typedIn);
        w.append({clients, QString::fromLatin1(key), value, caption, caption,
                  caption.isEmpty() ? QString() : value});
    };
    // A value typed into a box and stored as setting code text.
    auto putCoded = [&](const char* key, int code, const QString& typed, const char* box) {
        w.append({clients, QString::fromLatin1(key), coded(code, typed), QString(), QString::fromUtf8(box),
                  typed});
    };
    put("log", flag(v.logFile));
    put("OASIS", QStringLiteral("1"));
    putCoded("OASISUser", SettingBranchOasisUser, v.oasisUser, "OASIS Benutzername");
    putCoded("OASISpwd", SettingBranchOasisPassword, v.oasisPassword, "OASIS Passwort");
    put("OASISUserNr", v.oasisUserNr, "OASIS Benutzernummer");
    put("OASISSite", v.oasisSite, "OASIS Adresse");
    put("OASISs", flag(v.oasisAtOnce));
    put("FullS", flag(v.fullScreen));
    put("win", flag(v.startWithWindows));
    putCoded("pass", SettingBranchMenuPassword, v.menuPassword, "Passwort für Einstellmenü");
    return w;
}

QString withKeySpelling(QStringView iniText, QStringView section, QStringView key) {
    QString out;
    out.reserve(iniText.size());
    bool inSection = false;
    for (QStringView line : iniText.tokenize(u'\n', Qt::KeepEmptyParts)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            inSection =
                trimmed.sliced(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0 && line.first(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                out += key;
                out += line.sliced(eq);
                out += u'\n';
                continue;
            }
        }
        out += line;
        out += u'\n';
    }
    out.chop(1); // the one added after the last part
    return out;
}

} // namespace korvalo
