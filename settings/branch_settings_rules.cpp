/*
 * Holds the branch settings file's key table and the text rules around it: turning the server's
 * reply into filial.ini and filial.ini back into upload text, deciding when a stored value counts
 * as checked, listing the writes a save makes, checking those writes before they are sent, and
 * respelling a key in the INI text. The table is fixed at compile time and handed out as a span in
 * panel fill order. branchSettingWrites codes the credential boxes through the key digit source
 * and tags each typed value with its box caption, which is what unsendableSetting and
 * unstorableSetting look at.
 */
#include "settings/branch_settings_rules.h"

#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "records/codec.h"

#include <array>

namespace korvalo {

namespace {

using Kind = BranchSettingKey::Kind;

// The Coded rows carry the setting code of their box, the NoControl rows R1, R2 and R2S have no
// control name, and fa is the only FaceCheck, checked only for exactly "1".
constexpr std::array<BranchSettingKey, 35> kKeys{{
    {u"clients", u"Fset", u"Fset", u"0", Kind::Check},
    {u"clients", u"COVIDLOG", u"CovidLogFile", u"0", Kind::Check},
    {u"clients", u"LocalBlock", u"localblock", u"0", Kind::Check},
    {u"clients", u"OASIS", u"OASISaktiv", u"0", Kind::Check},
    {u"clients", u"OASISUser", u"OASISUser", u"", Kind::Coded, SettingBranchOasisUser},
    {u"clients", u"OASISpwd", u"OASISpwd", u"", Kind::Coded, SettingBranchOasisPassword},
    {u"clients", u"OASISUserNr", u"OASISUserNr", u"001", Kind::Text},
    {u"clients", u"OASISSite", u"OASISSite", u"", Kind::Text},
    {u"clients", u"win", u"Check4", u"0", Kind::Check},
    {u"clients", u"automin", u"Check3", u"0", Kind::Check},
    {u"clients", u"nomin", u"nomin", u"0", Kind::Check},
    {u"clients", u"winb", u"winblock", u"0", Kind::Check},
    {u"clients", u"noclose", u"noclose", u"0", Kind::Check},
    {u"clients", u"K2", u"K2", u"0", Kind::Check},
    {u"clients", u"L5", u"lfive", u"1", Kind::Check},
    {u"clients", u"fa", u"FaceAktiv", u"0", Kind::FaceCheck},
    {u"clients", u"pass", u"pwdn1", u"", Kind::Coded, SettingBranchMenuPassword},
    {u"settings", u"CGIP", u"CGIP", u"", Kind::Text},
    {u"settings", u"CGP1", u"CGP1", u"80", Kind::Text},
    {u"settings", u"CGP2", u"CGP2", u"4550", Kind::Text},
    {u"settings", u"CGP3", u"CGP3", u"5550", Kind::Text},
    {u"settings", u"CGCam", u"CGCam", u"1", Kind::Text},
    {u"settings", u"CGUser", u"CGUser", u"", Kind::Text},
    {u"settings", u"CGpwd", u"CGpwd", u"", Kind::Text},
    {u"settings", u"CG", u"CGaktiv", u"0", Kind::Check},
    {u"settings", u"RIP", u"RIP", u"", Kind::Text},
    {u"settings", u"RP", u"RP", u"85", Kind::Text},
    {u"settings", u"R1", u"", u"0", Kind::NoControl},
    {u"settings", u"R2", u"", u"0", Kind::NoControl},
    {u"settings", u"R1S", u"R1sec", u"3", Kind::Text},
    {u"settings", u"R2S", u"", u"3", Kind::NoControl},
    {u"settings", u"Ra", u"Raktiv", u"0", Kind::Check},
    {u"settings", u"I1", u"I1", u"0", Kind::Check},
    {u"settings", u"I2", u"I2", u"0", Kind::Check},
    // Shown (hidden) as it is stored; always written as "1".
    {u"settings", u"FPaktiv", u"FPaktiv", u"0", Kind::Check},
}};

QString flag(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString coded(int settingCode, const QString& value, KeyDigitSource& keys) {
    // An empty box stays empty instead of being encoded, so no code text is stored for an unset
    // user or password.
    return value.isEmpty() ? QString() : Encode_Setting(settingCode, value, keys);
}

} // namespace

std::span<const BranchSettingKey> branchSettingKeys() {
    return kKeys;
}

bool isCheckedValue(QStringView value) {
    value = value.trimmed();
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts; the unicode() < 0x80 test lets only ASCII
    // digits into the prefix.
    while (digits < value.size() && value[digits].isDigit() && value[digits].unicode() < 0x80)
        ++digits;
    bool ok = false;
    // Examples: " 1x" gives the prefix "1", true; "01" parses to 1, true; "10" is false; "x1" and
    // "" give an empty prefix, toInt fails and ok stays false; a prefix too long for int also
    // fails.
    const int number = value.first(digits).toInt(&ok);
    return ok && number == 1;
}

QString filialIniFromReply(QStringView reply) {
    QString text = reply.toString();
    // Trailing breaks are removed first, so the reply's own line end adds no empty line at the end
    // of filial.ini.
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    text.replace(QStringLiteral("%20"), QStringLiteral(" "));
    // Example: "[clients],win=1,CGIP=a%20b\r\n" becomes "[clients]\r\nwin=1\r\nCGIP=a b".
    return text.replace(u',', QStringLiteral("\r\n"));
}

QString branchUploadText(QStringView filialIni) {
    QString out;
    bool first = true;
    for (QStringView line : filialIni.tokenize(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank lines and lines under 4 characters are dropped; e.g.
        // "[clients]\r\nwin=1\r\n\r\nK2=0" gives ";[clients],win=1,K2=0", and text with no such
        // line gives an empty string without ";".
        if (line.size() < 4)
            continue;
        out += first ? u';' : u',';
        out += line;
        first = false;
    }
    return out;
}

QList<SettingWrite> branchSettingWrites(const BranchPanelValues& v, KeyDigitSource& keys) {
    const QString clients = QStringLiteral("clients");
    const QString settings = QStringLiteral("settings");
    QList<SettingWrite> w;
    // The caption is given only for typed boxes; it then fills both typedIn and box and the value
    // becomes typed, so check flags and cleared values carry no caption and pass both checks.
    auto put = [&w](const QString& section, const char* key, const QString& value, const char* typedIn = "") {
        const QString caption = QString::fromUtf8(typedIn);
        w.append({section, QString::fromLatin1(key), value, caption, caption,
                  caption.isEmpty() ? QString() : value});
    };
    // A value typed into a box and stored as setting code text.
    auto putCoded = [&w](const QString& section, const char* key, const QString& value, const char* box,
                         const QString& typed) {
        // Coded writes leave typedIn empty, so their code text is not searched for commas, while
        // box and typed keep the plain text so its characters are still checked for Windows-1252.
        w.append({section, QString::fromLatin1(key), value, QString(), QString::fromUtf8(box), typed});
    };
    put(clients, "COVIDLOG", flag(v.covidLog));
    if (v.oasisActive) {
        put(clients, "OASIS", flag(true));
        putCoded(clients, "OASISUser", coded(SettingBranchOasisUser, v.oasisUser, keys), "OASIS Benutzername",
                 v.oasisUser);
        putCoded(clients, "OASISpwd", coded(SettingBranchOasisPassword, v.oasisPassword, keys),
                 "OASIS Passwort", v.oasisPassword);
        put(clients, "OASISUserNr", v.oasisUserNr, "OASIS Benutzernummer");
        put(clients, "OASISSite", v.oasisSite, "OASIS Adresse");
    } else {
        put(clients, "OASIS", flag(false));
        // With OASIS off these are cleared without a caption, so the empty values are never
        // checked.
        put(clients, "OASISUser", QString());
        put(clients, "OASISpwd", QString());
        put(clients, "OASISSite", QString());
    }
    put(clients, "L5", flag(v.lastFive));
    put(clients, "win", flag(v.startWithWindows));
    put(clients, "automin", flag(v.autoMinimise));
    put(clients, "nomin", flag(v.noMinimise));
    put(clients, "winb", flag(v.blockWindows));
    put(clients, "noclose", flag(v.closeOnlyInSettings));
    put(clients, "K2", flag(v.ringSecondTime));
    put(clients, "fa", flag(v.faceActive));
    putCoded(clients, "pass", coded(SettingBranchMenuPassword, v.menuPassword, keys),
             "Passwort für Einstellmenü", v.menuPassword);
    // Fset, LocalBlock, Ra, I1, I2, R1, R2 and R2S get no write here.
    put(settings, "CG", flag(v.cameraActive));
    put(settings, "CGIP", v.cameraIp, "KAMERON IP-Adresse");
    put(settings, "CGP1", v.cameraPort1, "Kamera Port 1");
    put(settings, "CGP2", v.cameraPort2, "Kamera Port 2");
    put(settings, "CGP3", v.cameraPort3, "Kamera Port 3");
    put(settings, "CGCam", v.cameraNumber, "Kamera Nr.");
    put(settings, "CGUser", v.cameraUser, "Kamera Benutzername");
    put(settings, "CGpwd", v.cameraPassword, "Kamera Passwort");
    put(settings, "RIP", v.relayIp, "Relais IP-Adresse");
    put(settings, "RP", v.relayPort, "Relais Port");
    put(settings, "R1S", v.relaySeconds, "Relais aktiv für");
    put(settings, "FPaktiv", flag(true));
    return w;
}

bool splitsSettingsLine(QStringView text) {
    return text.contains(u',') || text.contains(u'\n') || text.contains(u'\r');
}

std::optional<SettingWrite> unstorableSetting(const QList<SettingWrite>& writes) {
    for (const SettingWrite& write : writes) {
        // firstOutsideCp1252 is treated as empty when every character fits; only writes with a box
        // caption are looked at, and the first failing one in list order is returned.
        if (!write.box.isEmpty() && !firstOutsideCp1252(write.typed).isEmpty())
            return write;
    }
    return std::nullopt;
}

QString unstorableSettingText(const SettingWrite& write) {
    return outsideCp1252Refusal(write.box, firstOutsideCp1252(write.typed));
}

std::optional<SettingWrite> unsendableSetting(const QList<SettingWrite>& writes) {
    for (const SettingWrite& write : writes) {
        // Only plain typed values are searched, since only they have typedIn set.
        if (!write.typedIn.isEmpty() && splitsSettingsLine(write.value))
            return write;
    }
    return std::nullopt;
}

QString withKeySpelling(QStringView iniText, QStringView section, QStringView key) {
    QString out;
    out.reserve(iniText.size());
    bool inSection = false;
    // Empty parts are kept, so blank lines and the line count stay as they were.
    for (QStringView line : iniText.tokenize(u'\n', Qt::KeepEmptyParts)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            // A header matches case-insensitively, with blanks inside the brackets ignored; any
            // other header ends the section.
            inSection =
                trimmed.sliced(1, trimmed.size() - 2).trimmed().compare(section, Qt::CaseInsensitive) == 0;
        } else if (inSection) {
            const qsizetype eq = line.indexOf(u'=');
            // eq > 0 skips lines that start with "="; every matching line in the section is
            // respelled, not only the first.
            if (eq > 0 && line.first(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
                // Example: in "[Clients]\nlog=1" with section "clients" and key "LOG", the line
                // becomes "LOG=1"; blanks before the old key are dropped, and the rest from "="
                // on, including any "\r", is kept.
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
