#pragma once

#include "core/key_digit_source.h"
#include "settings/branch_settings_rules.h"

#include <QList>
#include <QString>

namespace korvalo {

class KeyDigitSource;

// The values of the ID console's settings panel when it is saved.
struct IdPanelValues {
    bool logFile = false;
    QString oasisUser, oasisPassword, oasisUserNr, oasisSite;
    bool oasisAtOnce = false, fullScreen = false, startWithWindows = false;
    QString menuPassword;
};

// What saving writes into filial.ini, section clients, in this order: log, OASIS
// (always "1"), OASISUser and OASISpwd as setting code text, OASISUserNr and
// OASISSite as typed, OASISs, FullS, win, pass (setting code text, "" for an empty
// box). Check boxes give "1" or "0". Other keys of the file are not touched.
QList<SettingWrite> idSettingWrites(const IdPanelValues& values, KeyDigitSource& keys);

} // namespace korvalo
