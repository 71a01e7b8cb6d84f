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

    s.fullPassword = Decode_Setting(SettingFullPassword, field(0));
    s.dataPassword = Decode_Setting(SettingDataPassword, field(1));
    s.blocksPassword = Decode_Setting(SettingBlocksOnlyPassword, field(2));
    s.oasisSite = field(3).remove(QStringLiteral("%20"));
    s.oasisUser = Decode_Setting(SettingGlobalOasisUser, field(4));
    s.oasisUserNr = field(5);
    s.oasisPassword = Decode_Setting(SettingGlobalOasisPassword, field(6));
    return s;
}

} // namespace korvalo
