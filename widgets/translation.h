#pragma once

class QCoreApplication;

namespace korvalo {

// Makes Qt's own texts German (standard buttons, context menus, the calendar, file and
// print dialogs): loads the Qt base translation "qtbase_de" from Qt's translation
// folder and sets German as the default locale. Every program with windows calls it
// at start. False when the translation file is missing (Qt's texts stay English;
// the console's own texts are German either way).
bool installGermanTranslation(QCoreApplication& app);

} // namespace korvalo
