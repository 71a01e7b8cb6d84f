/*
 * Turns a main.ini reply into MainIni and builds the line that saving sends. parseMainIni(const
 * Reply&) sorts a reply into data, missing or unknown and passes data on to the text parser, which
 * splits on "," and decodes the coded fields. mainIniRefusal checks the typed input before
 * mainIniLine encodes it. Both keep the rule that the three passwords are either all empty or all
 * set.
 */
#include "settings/main_ini.h"

#include "core/clock.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "core/reply_rules.h"
#include "records/codec.h"

namespace korvalo {

MainIni parseMainIni(QStringView reply) {
    MainIni s;
    // An error page returns before loaded is set, so the caller sees loaded false and no values.
    if (reply::isErrorPage(reply))
        return s;
    s.raw = reply.toString();
    s.loaded = true;

    QStringView line = reply;
    // Strips every trailing "\r" and "\n", so "a,b\r\n" yields the fields "a" and "b".
    while (line.endsWith(u'\n') || line.endsWith(u'\r'))
        line.chop(1);
    const QList<QStringView> fields = line.split(u',');
    // A reply with fewer than seven fields leaves the rest empty instead of failing: for "x,y"
    // field(5) is "".
    auto field = [&fields](qsizetype i) { return i < fields.size() ? fields.at(i).toString() : QString(); };

    auto decode = [&s, &field](int settingCode, qsizetype i, const char* holder) {
        const std::optional<QString> value = Decode_SettingField(settingCode, field(i));
        // A holder is listed only when Decode_SettingField gives no value; the field is then
        // stored as "".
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

MainIni parseMainIni(const Reply& reply) {
    // Only a missing file says there are no settings; no answer, a failure of the
    // server or a page in place of the file leave them unknown.
    if (!reply::isData(reply) && !reply::isMissingFile(reply)) {
        MainIni unknown;
        unknown.unknown = true;
        return unknown;
    }
    if (!reply::isData(reply))
        return {};
    return parseMainIni(QStringView(reply.text));
}

ConsolePasswords MainIni::promptPasswords() const {
    if (fullPasswordDamaged())
        return {};
    return {fullPassword, dataPassword, blocksPassword};
}

std::optional<QString> mainIniRefusal(const HeadOfficeInput& input) {
    // The boxes are checked in this order and the first one with a character outside Windows-1252
    // is the only one named.
    for (const auto& [value, caption] :
         {std::pair{&input.fullPassword, "Vollzugriff"},
          std::pair{&input.dataPassword, "Daten ändern / Sperren eintragen"},
          std::pair{&input.blocksPassword, "nur Sperren eintragen"}, std::pair{&input.oasisSite, "Adresse"},
          std::pair{&input.oasisUser, "Benutzername"}, std::pair{&input.oasisUserNr, "Benutzernummer"},
          std::pair{&input.oasisPassword, "Passwort"}}) {
        const QString outside = firstOutsideCp1252(*value);
        if (!outside.isEmpty())
            return outsideCp1252Refusal(QString::fromUtf8(caption), outside);
    }
    const bool anyPassword =
        !input.fullPassword.isEmpty() || !input.dataPassword.isEmpty() || !input.blocksPassword.isEmpty();
    if (anyPassword) {
        // Reached only when some password is set. For "abcd", "", "" the admin check passes, then
        // the data password's 0 characters give "User-Passwort zu kurz".
        if (input.fullPassword.size() < 4)
            return QStringLiteral("Admin-Passwort zu kurz ! Mind. 4 Zeichen");
        if (input.dataPassword.size() < 4 || input.blocksPassword.size() < 4)
            return QStringLiteral("User-Passwort zu kurz ! Mind. 4 Zeichen");
    }
    const auto splits = [](const QString& v) {
        return v.contains(u',') || v.contains(u'\n') || v.contains(u'\r');
    };
    // Only the address and the user number go into the line unencoded, so only they are checked
    // for separators.
    for (const auto& [value, caption] :
         {std::pair{&input.oasisSite, "Adresse"}, std::pair{&input.oasisUserNr, "Benutzernummer"}}) {
        if (splits(*value))
            return QStringLiteral("Das Feld \"%1\" darf kein Komma und keinen Zeilenumbruch enthalten.")
                .arg(QString::fromLatin1(caption));
    }
    return std::nullopt;
}

QString mainIniLine(const HeadOfficeInput& input, KeyDigitSource& keys) {
    const bool anyPassword =
        !input.fullPassword.isEmpty() || !input.dataPassword.isEmpty() || !input.blocksPassword.isEmpty();
    QStringList fields;
    for (const auto& [code, value] : {std::pair{int(SettingFullPassword), &input.fullPassword},
                                      std::pair{int(SettingDataPassword), &input.dataPassword},
                                      std::pair{int(SettingBlocksOnlyPassword), &input.blocksPassword}})
        fields << (anyPassword ? Encode_Setting(code, *value, keys) : QString());
    const auto longer = [&keys](int code, const QString& value) {
        // A user id or password of 1 or 2 characters is sent as "": "ab" is dropped, while "abc"
        // is encoded.
        return value.size() > 2 ? Encode_Setting(code, value, keys) : QString();
    };
    fields << input.oasisSite << longer(SettingGlobalOasisUser, input.oasisUser) << input.oasisUserNr
           << longer(SettingGlobalOasisPassword, input.oasisPassword);
    // Seven fields, in the order parseMainIni reads them back by index.
    return fields.join(u',');
}

} // namespace korvalo
