// korvalo_demo: writes a complete demo account into a storage root of the reference
// data server, reproducibly from a seed.

#include "core/clock.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "core/server_address.h"
#include "io/account_config.h"
#include "io/local_folders.h"
#include "io/profile_store.h"
#include "tools/cli_args.h"
#include "tools/demo_data.h"
#include "tools/demo_pictures.h"
#include "tools/demo_portal.h"
#include "tools/tool_io.h"
#include "tools/update_keys.h"
#include "updater/update_package.h"
#include "updater/version_tag.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSet>

#include <filesystem>
#include <memory>

using namespace korvalo;

namespace {

// Exit status of the tool: 1 for a failure during work, 2 for a bad command line.
enum ExitCode { ExitOk = 0, ExitFailed = 1, ExitUsage = 2 };

// Printed for --help with a newline appended; the user-facing text is German, like every other
// message of the tool.
const char kUsage[] = R"(Aufruf:
  korvalo_demo --root VERZEICHNIS [--seed N] [--branches N] [--guests N]
               [--today TT.MM.JJJJ] [--pictures VERZEICHNIS2] [--oasis-url ADRESSE] [--force]
               [--keys VERZEICHNIS3 [--home VERZEICHNIS4 [--base ADRESSE]]]
  korvalo_demo --keys VERZEICHNIS3 --home VERZEICHNIS4 [--base ADRESSE]
  korvalo_demo --root VERZEICHNIS --portal [--base ADRESSE]

Schreibt das Demokonto K4711 (Ordner demo) in den Datenbestand VERZEICHNIS des
Datenservers. Gleicher Seed und gleiches Datum ergeben byteweise gleiche Dateien.
  --seed N        Startwert der Zufallsdaten (Vorgabe 4711)
  --branches N    Anzahl Filialen, 1 bis 500 (Vorgabe 12)
  --guests N      Anzahl Gäste-Datensätze insgesamt, 0 bis 2000000 (Vorgabe 3000)
  --today DATUM   "heute" der Demodaten (Vorgabe: das heutige Datum)
  --pictures DIR  schreibt Gastbilder (Indexnummer.jpg, teils IndexnummerVIZ.jpg)
  --oasis-url URL Adresse des OASIS-Portals in main.ini und den Filialeinstellungen
  --force         schreibt auch in ein nicht leeres Verzeichnis; ein vorhandenes
                  Demokonto wird dabei ersetzt, andere Konten bleiben erhalten.
  --keys DIR      das Schlüsselpaar der Demo-Updates (update.pub, update.key); ein
                  vorhandenes bleibt. Es liegt außerhalb des Datenbestands.
  --home DIR      Datenordner der Konsole: account.ini erhält das Demokonto und den
                  öffentlichen Update-Schlüssel aus --keys; andere Werte bleiben.
  --base URL      Adresse des Datenservers in account.ini (Vorgabe http://127.0.0.1:8470/)
  --portal        schreibt nur das Demo-Portal (korvalo/oasisweb/) und oasis2.ini neu und
                  setzt die OASIS-Adresse in main.ini des Demokontos auf das Portal des
                  Servers unter --base (ohne globalen OASIS-Login: den Demo-Login).)";

// The build tag the console carries; the manifest names it, so the demo console is current.
const QString kVersionTag = QString::fromUtf16(kBuildVersionTag);
// Used when --oasis-url is absent; it contains neither comma nor space, so it passes the check
// made on the option.
const QString kDefaultOasisAddress = QStringLiteral("https://oasis.example/oasisweb/index.xhtml");

// Prints the message with a pointer to --help and returns 2, so callers can write "return
// usageError(...)".
int usageError(const QString& message) {
    tool::printError(QStringLiteral("korvalo_demo: ") + message);
    tool::printError(QStringLiteral("Hilfe: korvalo_demo --help"));
    return ExitUsage;
}

// Prints the message without the help hint and returns 1.
int failure(const QString& message) {
    tool::printError(QStringLiteral("korvalo_demo: ") + message);
    return ExitFailed;
}

// Like writeFileAtomically (a temporary file renamed over the target), but without
// waiting for the disk after every file: demo data can simply be made again, and the
// hundreds of log files of large demos would otherwise take many seconds.
bool writeDemoFile(const QString& path, const QByteArray& bytes) {
    // Every write goes to path + ".part" first, so the target never holds half a file; the
    // temporary is removed on each failure path.
    const QString temporary = path + QStringLiteral(".part");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write or a failed flush both count as failure, so a full disk is reported instead of
    // leaving a truncated temporary.
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        out.close();
        QFile::remove(temporary);
        return false;
    }
    out.close();
    std::error_code error;
    // std::filesystem::rename replaces an existing regular file at the target, which QFile::rename
    // refuses; the error_code overload turns a failure into a false return instead of an
    // exception.
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// Hidden and system entries count too, so a folder holding only dot-files is non-empty; a missing
// path gives false.
bool isNonEmptyDirectory(const QString& path) {
    const QDir dir(path);
    return dir.exists() &&
           !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// accounts.ini of a root that already holds other accounts: their lines stay, the
// demo account's line is put in place of any older one.
QByteArray mergedAccounts(const QString& file, const QByteArray& ours, const QString& accountId,
                          const QString& folder) {
    QFile in(file);
    // With no readable accounts.ini at the target, the demo's own bytes are written unchanged.
    if (!in.open(QIODevice::ReadOnly))
        return ours;
    QByteArray out;
    // The file is decoded as CP1252 and split on LF; the CR chopped below makes CRLF and LF files
    // read alike.
    const QStringList existing = fromCp1252(in.readAll()).split(u'\n');
    for (QString line : existing) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Lines are "---" separated with the id first and the folder second; a line is dropped
        // when either matches, so e.g. "K4711---demo" and an entry of another id using folder
        // "demo" both give way to the new line.
        const QStringList parts = line.split(QStringLiteral("---"));
        if (parts.value(0) == accountId || parts.value(1) == folder)
            continue;
        // Kept lines are re-encoded with CRLF endings, blank lines are dropped, and the demo line
        // is appended last.
        out += toCp1252(line) + "\r\n";
    }
    return out + ours;
}

bool isInside(const QString& path, const QString& folder) {
    // The trailing '/' keeps sibling names apart: "/srv/root2" is not inside "/srv/root", while
    // "/srv/root/keys" and "/srv/root" itself are.
    const QString a = QDir::cleanPath(path) + u'/';
    const QString b = QDir::cleanPath(folder) + u'/';
    return a.startsWith(b);
}

// The console's side of the demo: the key pair of demo updates (made once) and
// account.ini with the demo account and the public key.
int writeConsoleSide(const QString& keys, const QString& home, const QString& base) {
    // The key pair is only made when the public key file is missing, so an existing pair and
    // consoles that already trust it stay valid.
    if (!QFileInfo::exists(tool::publicKeyFile(keys))) {
        if (const QString error = tool::writeKeyPair(keys); !error.isEmpty())
            return failure(error);
    }
    QString error;
    // The key is read back from its file even when just written, so the same bytes reach
    // account.ini in both cases.
    const auto publicKey = tool::readKeyFile(tool::publicKeyFile(keys), update::kPublicKeyBytes, &error);
    if (!publicKey)
        return failure(error);
    // Without --home only the key pair is ensured; main reaches this when --keys was given
    // alongside --root.
    if (home.isEmpty())
        return ExitOk;
    const LocalFolders folders(home);
    if (!QDir().mkpath(folders.root()))
        return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.").arg(home));
    // Loading first keeps every other value of account.ini; only base, id and folder are set, with
    // id and folder matching the DemoOptions defaults.
    AccountConfig account = AccountConfig::load(folders);
    account.base = base;
    account.id = QStringLiteral("K4711");
    account.folder = QStringLiteral("demo");
    account.save(folders);
    // The key goes into section "update", entry "key"; the read-back below is the only check that
    // it was stored, since the write's result is not used.
    ProfileStore::Write_Profile(folders.accountIni(), QStringLiteral("update"), QStringLiteral("key"),
                                update::keyText(*publicKey));
    const QString written =
        ProfileStore::Read_Profile(folders.accountIni(), QStringLiteral("update"), QStringLiteral("key"), {});
    if (written != update::keyText(*publicKey))
        return failure(QStringLiteral("%1 kann nicht geschrieben werden.").arg(folders.accountIni()));
    tool::writeStandardOutput(QStringLiteral("Konsole: %1 (Update-Schlüssel aus %2)\n")
                                  .arg(folders.accountIni(), tool::publicKeyFile(keys))
                                  .toUtf8());
    return ExitOk;
}

// --portal: the demo portal and its field map into root, and main.ini of the demo
// account pointed at it.
int writePortal(const QString& root, const QString& base) {
    const QDir dir(root);
    // Each file creates its parent folder and is written through the .part-and-rename path, so a
    // failed page leaves earlier pages intact.
    auto store = [&](const QString& relative, const QByteArray& bytes) {
        const QString path = dir.filePath(relative);
        return QDir().mkpath(QFileInfo(path).absolutePath()) && writeDemoFile(path, bytes);
    };
    // demoPortalPages yields (relative path, bytes) pairs below the root.
    for (const auto& [path, bytes] : demo::demoPortalPages()) {
        if (!store(path, bytes))
            return failure(QStringLiteral("%1 kann nicht geschrieben werden.").arg(dir.filePath(path)));
    }
    if (!store(QStringLiteral("korvalo/oasis2.ini"), demo::demoOasisMap()))
        return failure(QStringLiteral("oasis2.ini kann nicht geschrieben werden."));
    const QString mainIni = dir.filePath(QStringLiteral("korvalo/DATA/demo/main.ini"));
    QFile in(mainIni);
    // A missing main.ini gives empty input to mainIniWithPortal, which then builds the file from
    // nothing.
    const QByteArray old = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    in.close();
    RandomKeyDigits keys;
    if (!store(QStringLiteral("korvalo/DATA/demo/main.ini"),
               demo::mainIniWithPortal(old, demo::demoPortalAddress(base), keys)))
        return failure(QStringLiteral("%1 kann nicht geschrieben werden.").arg(mainIni));
    tool::writeStandardOutput(
        QStringLiteral("Demo-Portal: %1\n").arg(demo::demoPortalAddress(base)).toUtf8());
    return ExitOk;
}

} // namespace

// Mode order matters: --help wins over any parse error, then --portal, then key/home only, then
// full generation with optional console side.
int main(int argc, char** argv) {
    QStringList raw;
    // argv[0] is skipped; arguments are decoded with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    // The first list names options that take a value, the second names flags.
    const cli::Arguments args = cli::parse(
        raw,
        {QStringLiteral("root"), QStringLiteral("seed"), QStringLiteral("branches"), QStringLiteral("guests"),
         QStringLiteral("pictures"), QStringLiteral("today"), QStringLiteral("oasis-url"),
         QStringLiteral("keys"), QStringLiteral("home"), QStringLiteral("base")},
        {QStringLiteral("force"), QStringLiteral("help"), QStringLiteral("portal")});
    if (args.flags.contains(QStringLiteral("help"))) {
        tool::writeStandardOutput(QByteArray(kUsage) + '\n');
        return ExitOk;
    }
    if (!args.error.isEmpty())
        return usageError(args.error);
    if (!args.positional.isEmpty())
        return usageError(QStringLiteral("Unerwartete Angabe \"%1\".").arg(args.positional.first()));
    // Relative paths are resolved against the working folder and cleaned; an absent option stays
    // empty, which the later checks rely on.
    const auto absolute = [&](const QString& option) {
        const QString value = args.value(option);
        return value.isEmpty() ? QString() : QDir::cleanPath(QDir::current().absoluteFilePath(value));
    };
    const QString keysDir = absolute(QStringLiteral("keys"));
    const QString homeDir = absolute(QStringLiteral("home"));
    const QString base =
        normalisedBase(args.value(QStringLiteral("base"), QStringLiteral("http://127.0.0.1:8470/")));
    // account.ini receives the public key, so a home folder is pointless without a key folder.
    if (!homeDir.isEmpty() && keysDir.isEmpty())
        return usageError(
            QStringLiteral("--home braucht --keys (der öffentliche Schlüssel kommt von dort)."));
    const bool rootGiven = !args.value(QStringLiteral("root")).isEmpty();
    if (!rootGiven && homeDir.isEmpty())
        return usageError(QStringLiteral("Die Option --root fehlt (Verzeichnis des Datenbestands)."));
    // The server hands out what lies under the root, so a private key kept there would be
    // downloadable; the check runs before any mode writes.
    if (rootGiven && !keysDir.isEmpty() && isInside(keysDir, absolute(QStringLiteral("root"))))
        return usageError(QStringLiteral("--keys muss außerhalb des Datenbestands liegen: der Server liefert "
                                         "aus, was darin liegt."));
    // Portal mode only rewrites the portal, oasis2.ini and main.ini; seed, guest counts, --keys
    // and --home are ignored.
    if (args.flags.contains(QStringLiteral("portal"))) {
        if (!rootGiven)
            return usageError(QStringLiteral("--portal braucht --root."));
        return writePortal(absolute(QStringLiteral("root")), base);
    }
    // Here --home is set (checked above) and therefore --keys too, so only the console side is
    // written.
    if (!rootGiven) {
        QCoreApplication app(argc, argv);
        return writeConsoleSide(keysDir, homeDir, base);
    }

    demo::DemoOptions options;
    options.versionTag = kVersionTag;
    // The address is checked before anything is touched, so a rejected value writes no file.
    options.oasisAddress = args.value(QStringLiteral("oasis-url"), kDefaultOasisAddress);
    if (options.oasisAddress.contains(u',') || options.oasisAddress.contains(u' '))
        return usageError(QStringLiteral("--oasis-url darf weder Kommas noch Leerzeichen enthalten."));
    if (args.values.contains(QStringLiteral("seed"))) {
        // The upper bound fits in qint64 and the lower bound is 0, so the cast to quint64 keeps
        // the value.
        const auto seed =
            cli::parseNumber(args.value(QStringLiteral("seed")), 0, Q_INT64_C(999999999999999999));
        if (!seed)
            return usageError(QStringLiteral("--seed erwartet eine ganze Zahl ab 0."));
        options.seed = quint64(*seed);
    }
    if (args.values.contains(QStringLiteral("branches"))) {
        const auto n = cli::parseNumber(args.value(QStringLiteral("branches")), 1, 500);
        if (!n)
            return usageError(QStringLiteral("--branches erwartet eine Zahl von 1 bis 500."));
        options.branches = int(*n);
    }
    if (args.values.contains(QStringLiteral("guests"))) {
        const auto n = cli::parseNumber(args.value(QStringLiteral("guests")), 0, 2000000);
        if (!n)
            return usageError(QStringLiteral("--guests erwartet eine Zahl von 0 bis 2000000."));
        options.guests = int(*n);
    }
    // Without --today each day gives different data; byte-identical output needs the same seed and
    // the same date.
    options.today = QDate::currentDate();
    if (args.values.contains(QStringLiteral("today"))) {
        const auto day = cli::parseDay(args.value(QStringLiteral("today")));
        if (!day || day->year() < 2015)
            return usageError(QStringLiteral("--today erwartet ein Datum TT.MM.JJJJ ab 2015."));
        options.today = *day;
    }

    const bool force = args.flags.contains(QStringLiteral("force"));
    const QString root =
        QDir::cleanPath(QDir::current().absoluteFilePath(args.value(QStringLiteral("root"))));
    const QString picturesDir =
        args.values.contains(QStringLiteral("pictures"))
            ? QDir::cleanPath(QDir::current().absoluteFilePath(args.value(QStringLiteral("pictures"))))
            : QString();
    // A plain file at the root path is refused rather than handed to mkpath.
    if (QFileInfo::exists(root) && !QFileInfo(root).isDir())
        return failure(QStringLiteral("%1 ist kein Verzeichnis.").arg(root));
    // Both folder checks happen before any write, so a refusal leaves the disk unchanged.
    if (isNonEmptyDirectory(root) && !force)
        return failure(QStringLiteral("Das Verzeichnis %1 ist nicht leer; es wird nichts überschrieben. "
                                      "Mit --force werden die Demodaten darin neu geschrieben.")
                           .arg(root));
    if (!picturesDir.isEmpty()) {
        if (QFileInfo::exists(picturesDir) && !QFileInfo(picturesDir).isDir())
            return failure(QStringLiteral("%1 ist kein Verzeichnis.").arg(picturesDir));
        if (isNonEmptyDirectory(picturesDir) && !force)
            return failure(
                QStringLiteral("Das Bilderverzeichnis %1 ist nicht leer; es wird nichts überschrieben. "
                               "Mit --force werden die Bilder darin neu geschrieben.")
                    .arg(picturesDir));
    }

    // Pictures need the painting of Qt GUI, without any window.
    std::unique_ptr<QCoreApplication> app;
    if (!picturesDir.isEmpty()) {
        // The platform variable must be set before the QGuiApplication exists; offscreen lets
        // painting run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }

    QElapsedTimer timer;
    timer.start();
    // mkpath also succeeds when the folder already exists, which --force relies on.
    if (!QDir().mkpath(root))
        return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.").arg(root));
    const QString accountDir = root + QStringLiteral("/korvalo/DATA/") + options.accountFolder;
    // With --force only the demo account folder is cleared, so files of an earlier, larger demo
    // (say more branches) cannot survive beside the new ones; other accounts stay.
    if (force && QFileInfo::exists(accountDir) && !QDir(accountDir).removeRecursively())
        return failure(QStringLiteral("Das alte Demokonto %1 kann nicht entfernt werden.").arg(accountDir));

    // Remembers folders already made so the many files of a large demo do not each call mkpath.
    QSet<QString> madeDirs;
    // generateDemo only reports false, so the sink records which path failed for the message.
    QString failedPath;
    const demo::FileSink sink = [&](const QString& relative, const QByteArray& bytes) {
        const QString path = root + u'/' + relative;
        const QString dir = QFileInfo(path).absolutePath();
        if (!madeDirs.contains(dir)) {
            if (!QDir().mkpath(dir)) {
                failedPath = dir;
                return false;
            }
            madeDirs.insert(dir);
        }
        // accounts.ini is the one shared file of the root; merging keeps the lines of other
        // accounts.
        const QByteArray content = relative == QLatin1StringView("accounts.ini")
                                       ? mergedAccounts(path, bytes, options.accountId, options.accountFolder)
                                       : bytes;
        if (!writeDemoFile(path, content)) {
            failedPath = path;
            return false;
        }
        return true;
    };

    demo::DemoSummary summary;
    // Generation stops at the first file the sink refuses; files written before it stay.
    if (!demo::generateDemo(options, sink, &summary))
        return failure(QStringLiteral("Die Datei %1 kann nicht geschrieben werden.").arg(failedPath));

    // Counts written files, not jobs: a job with viz yields two.
    int pictures = 0;
    if (!picturesDir.isEmpty()) {
        if (!QDir().mkpath(picturesDir))
            return failure(QStringLiteral("Das Verzeichnis %1 kann nicht angelegt werden.").arg(picturesDir));
        for (const demo::PictureJob& job : summary.pictures) {
            // The plain picture comes first and the ID-card picture second, only for viz jobs;
            // index "123" with viz gives 123.jpg and 123VIZ.jpg.
            for (bool idCard : {false, true}) {
                if (idCard && !job.viz)
                    continue;
                const QByteArray jpeg = demo::drawGuestPicture(job, idCard);
                const QString path = picturesDir + u'/' + job.index +
                                     (idCard ? QStringLiteral("VIZ.jpg") : QStringLiteral(".jpg"));
                // An empty JPEG from the painter is treated as a write failure.
                if (jpeg.isEmpty() || !writeDemoFile(path, jpeg))
                    return failure(QStringLiteral("Das Bild %1 kann nicht geschrieben werden.").arg(path));
                ++pictures;
            }
        }
    }

    QString kinds;
    // Produces "0: a, 1: b, …, 5: f", one entry per element of perKind, with a comma before all
    // but the first.
    for (size_t k = 0; k < summary.perKind.size(); ++k)
        kinds += QStringLiteral("%1%2: %3")
                     .arg(k ? QStringLiteral(", ") : QString())
                     .arg(k)
                     .arg(summary.perKind[k]);
    QString text;
    // The elapsed time covers folder setup and data generation and, when requested, the pictures.
    text += QStringLiteral("Demodaten geschrieben nach %1 (%2 ms)\n").arg(root).arg(timer.elapsed());
    text += QStringLiteral("  Konto:      %1, Ordner %2, Stand %3, Seed %4\n")
                .arg(options.accountId, options.accountFolder,
                     options.today.toString(QStringLiteral("dd.MM.yyyy")))
                .arg(options.seed);
    text += QStringLiteral("  Filialen:   %1 (dazu %2 ID-Filialen)\n")
                .arg(summary.branches)
                .arg(summary.idBranches);
    text += QStringLiteral("  Gäste:      %1 Datensätze\n").arg(summary.records);
    text += QStringLiteral("  Gesperrt:   %1 (dazu %2 abgelaufene Sperren)\n")
                .arg(summary.blockedInForce)
                .arg(summary.blockedExpired);
    text += QStringLiteral("  Sperrarten: %1\n").arg(kinds);
    text += QStringLiteral("  Logdateien: %1 mit %2 Prüfungen; Nachrichten: %3\n")
                .arg(summary.logFiles)
                .arg(summary.logLines)
                .arg(summary.messages);
    if (!picturesDir.isEmpty())
        text += QStringLiteral("  Bilder:     %1 in %2\n").arg(pictures).arg(picturesDir);
    tool::writeStandardOutput(text.toUtf8());
    // The console side runs last, so its exit status becomes the tool's; with --keys but no --home
    // it only ensures the key pair.
    if (!keysDir.isEmpty())
        return writeConsoleSide(keysDir, homeDir, base);
    return ExitOk;
}
