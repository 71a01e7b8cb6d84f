#pragma once

#include <QByteArrayView>
#include <QString>

namespace korvalo {

// What the operator is told while a request to the data server runs, by its address:
// "Filialdaten werden geladen …" for a branch's guest data and its time stamp,
// "Filialliste wird geladen …", "Einstellungen werden gespeichert …" and so on; a
// general text for an address of no known kind.
QString waitTextFor(QByteArrayView address);

} // namespace korvalo
