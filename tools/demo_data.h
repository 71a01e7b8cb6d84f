#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <array>
#include <functional>

namespace korvalo::demo {

struct DemoOptions {
    quint64 seed = 4711;
    int branches = 12;
    int guests = 3000;
    QDate today;
    QString accountId = QStringLiteral("K4711");
    QString accountFolder = QStringLiteral("demo");
    QString versionTag;   // the build tag the update manifest names
    QString oasisAddress; // the OASIS portal address of main.ini and the branch settings
};

// One guest picture to draw: the file is index + ".jpg", with viz also index + "VIZ.jpg".
struct PictureJob {
    QString index;
    QString initials;
    quint64 seed = 0;
    bool female = false;
    bool viz = false;
};

struct DemoSummary {
    int branches = 0;
    int idBranches = 0;
    int records = 0;        // record lines in all guest data files
    int blockedInForce = 0; // kind not 0 and not expired
    int blockedExpired = 0;
    std::array<int, 6> perKind{};
    int logFiles = 0;
    qint64 logLines = 0;
    int messages = 0;
    QList<PictureJob> pictures;
};

// Receives every file of the storage root: its path relative to the root ("/"
// separated) and its bytes. Returns false when the file could not be stored.
using FileSink = std::function<bool(const QString& relativePath, const QByteArray& bytes)>;

// Creates the demo account. Deterministic: the same options give the same files.
// False when the sink refused a file (generation stops there).
bool generateDemo(const DemoOptions& options, const FileSink& sink, DemoSummary* summary);

} // namespace korvalo::demo
