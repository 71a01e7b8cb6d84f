#pragma once

#include "core/key_digit_source.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>
#include <span>

namespace korvalo {

class KeyDigitSource;

// The settings file of a branch: on the server the lines of an INI text joined by
// ",", locally filial.ini. Every key of the file with the control that shows it, in
// the order the panel is filled.
struct BranchSettingKey {
    enum class Kind {
        Check,     // a check box: checked for the number 1
        FaceCheck, // a check box checked only for the text "1"
        Text,      // a text box, value as it is
        Coded,     // a text box, value as setting code text
        NoControl, // not shown
    };
    QStringView section;
    QStringView key;
    QStringView control; // objectName; empty for NoControl
    QStringView defaultValue;
    Kind kind;
    int settingCode = 0; // Coded only
};

std::span<const BranchSettingKey> branchSettingKeys();

// A check box value: checked when the value is the number 1 (leading blanks and what
// follows its digits do not count).
bool isCheckedValue(QStringView value);

// filial.ini from the server's reply: every "," a line break, every "%20" a blank
// (the server keeps the escape of a blank as it came).
QString filialIniFromReply(QStringView reply);

// What goes to the server from the text of filial.ini: its lines of 4 characters or
// more in file order, the first preceded by ";", every further one by ",".
QString branchUploadText(QStringView filialIni);

// The values the panel holds when it is saved.
struct BranchPanelValues {
    bool covidLog = false;
    bool oasisActive = false;
    QString oasisUser, oasisPassword, oasisUserNr, oasisSite;
    bool startWithWindows = false, autoMinimise = false, noMinimise = false, blockWindows = false,
         closeOnlyInSettings = false, ringSecondTime = false, lastFive = false, faceActive = false;
    QString menuPassword;
    bool cameraActive = false;
    QString cameraIp, cameraPort1, cameraPort2, cameraPort3, cameraNumber, cameraUser, cameraPassword;
    QString relayIp, relayPort, relaySeconds;
};

// One value written into filial.ini.
struct SettingWrite {
    QString section;
    QString key;
    QString value;
    // The caption of the box the value comes from as typed; empty for check boxes
    // and coded values.
    QString typedIn;
    // Every value typed into a box, coded or not: the box's caption and its text.
    QString box;
    QString typed;
};

// The values written on save, in order: COVIDLOG; the OASIS group (with OASIS off:
// "0" and an empty user, password and address, the user number untouched); L5, win,
// automin, nomin, winb, noclose, K2, fa; pass; then in [settings] CG, CGIP, CGP1,
// CGP2, CGP3, CGCam, CGUser, CGpwd, RIP, RP, R1S and FPaktiv "1". An empty box
// gives an empty coded value.
QList<SettingWrite> branchSettingWrites(const BranchPanelValues& values, KeyDigitSource& keys);

// The first write whose typed value holds "," or a line break (it would split the
// line on the server), or nothing.
std::optional<SettingWrite> unsendableSetting(const QList<SettingWrite>& writes);

// The first write whose typed text holds a character Windows-1252 cannot hold (it
// would be stored as "?"), or nothing.
std::optional<SettingWrite> unstorableSetting(const QList<SettingWrite>& writes);
// The refusal for such a write, naming the box and the character.
QString unstorableSettingText(const SettingWrite& write);

// True when text holds "," or a line break.
bool splitsSettingsLine(QStringView text);

// iniText with the line of key in section spelled exactly as key (the profile store
// keeps the spelling a key was first written with: "LOG" stays "LOG" otherwise).
// Everything else stays as it is.
QString withKeySpelling(QStringView iniText, QStringView section, QStringView key);

} // namespace korvalo
