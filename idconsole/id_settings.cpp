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
        w.append({clients, QString::fromLatin1(key), value, QString::fromUtf8(typedIn)});
    };
    put("log", flag(v.logFile));
    put("OASIS", QStringLiteral("1"));
    put("OASISUser", coded(SettingBranchOasisUser, v.oasisUser));
    put("OASISpwd", coded(SettingBranchOasisPassword, v.oasisPassword));
    put("OASISUserNr", v.oasisUserNr, "OASIS Benutzernummer");
    put("OASISSite", v.oasisSite, "OASIS Adresse");
    put("OASISs", flag(v.oasisAtOnce));
    put("FullS", flag(v.fullScreen));
    put("win", flag(v.startWithWindows));
    put("pass", coded(SettingBranchMenuPassword, v.menuPassword));
    return w;
}

} // namespace korvalo
