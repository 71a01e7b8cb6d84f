#include "settings/main_ini.h"

#include "core/reply_rules.h"
#include "records/codec.h"

namespace korvalo {

HeadOfficeSettings parseMainIni(QStringView reply) {
    HeadOfficeSettings s;
    if (reply::isErrorPage(reply))
        return s;
    s.raw = reply.toString();
    s.loaded = true;

    QStringView line = reply;
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    const QList<QStringView> fields = line.split(u',');
    auto field = [&fields](qsizetype i) { return i < fields.size() ? fields.at(i).toString() : QString(); };

    auto decode = [&s, &field](int settingCode, qsizetype i, const char* holder) {
        const std::optional<QString> value = Decode_SettingField(settingCode, field(i));
        if (!value)
            s.damaged << QString::fromLatin1(holder);
        return value.value_or(QString());
    };
    s.fullPassword = decode(SettingFullPassword, 0, "PWD1");
    s.dataPassword = decode(SettingDataPassword, 1, "PWD2");
    s.blocksPassword = decode(SettingBlocksOnlyPassword, 2, "PWD3");
    s.oasisSite = field(3).remove(QStringLiteral("%20"));
    s.oasisUser = decode(SettingGlobalOasisUser, 4, "OASIS1");
    s.oasisUserNr = field(5);
    s.oasisPassword = decode(SettingGlobalOasisPassword, 6, "OASIS2");
    return s;
}

HeadOfficeSettings parseMainIni(const Reply& reply) {
    if (reply::hasErrorStatus(reply))
        return {};
    return parseMainIni(QStringView(reply.text));
}

ConsolePasswords HeadOfficeSettings::promptPasswords() const {
    if (fullPasswordDamaged())
        return {};
    return {fullPassword, dataPassword, blocksPassword};
}

} // namespace korvalo
