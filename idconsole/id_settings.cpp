#include "idconsole/id_settings.h"

#include "core/key_digit_source.h"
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

} // namespace korvalo
