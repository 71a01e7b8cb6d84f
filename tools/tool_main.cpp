// korvalo_tool: support tasks on a branch's guest data and on setting values, for
// example the export of a branch's guests for a data-protection request.

#include "core/clock.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "io/account_config.h"
#include "io/local_folders.h"
#include "io/profile_store.h"
#include "journal/journal_export.h"
#include "journal/journal_print.h"
#include "journal/journal_reader.h"
#include "records/codec.h"
#include "tools/cli_args.h"
#include "tools/guest_export.h"
#include "tools/tool_io.h"
#include "tools/update_keys.h"
#include "updater/update_package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

using namespace korvalo;

namespace {

// Only decode returns ExitPartly. The usage text's list of return values describes these same
// numbers.
enum ExitCode { ExitOk = 0, ExitBadInput = 1, ExitUsage = 2, ExitPartly = 3 };

// This text is printed for --help or a lone -h. Its lines of return values must agree with
// ExitCode.
const char kUsage[] = R"(Aufruf:
  korvalo_tool decode --account KONTO < data.ini > gaeste.csv
      Datensätze (Windows-1252) als CSV (UTF-8, Kopfzeile mit den 16 Feldern).
  korvalo_tool encode --account KONTO --key FILIALE [--today TT.MM.JJJJ] < gaeste.csv > data.ini
      CSV mit Kopfzeile zurück in Datensätze; ein leerer Status wird der heutige.
  korvalo_tool decode-setting CODE TEXT
  korvalo_tool encode-setting CODE [WERT]
      Einstellungswerte (CODE 92 bis 99). Ohne WERT oder mit "-" wird der Wert als
      eine Zeile von der Standardeingabe gelesen (Passwörter nicht in die Befehlszeile).

  korvalo_tool keygen --out VERZEICHNIS
      Neues Schlüsselpaar für Update-Pakete: update.pub (öffentlich, gehört in
      account.ini [update] key) und update.key (geheim, nur für den Besitzer lesbar).
  korvalo_tool pack-update --tag KENNZEICHEN --secret-key update.key [--out DATEI] DATEI...
      Signiertes Update-Paket KENNZEICHEN.exe (oder DATEI) aus den Programmdateien;
      korvalo_update muss dabei sein.
  korvalo_tool verify-update --public-key update.pub [--tag KENNZEICHEN] PAKET
      Prüft ein Paket wie die Konsole: Rückgabe 0, wenn es gültig ist.

  korvalo_tool journal verify [ORDNER]
      Prüft die Verkettung des Änderungsprotokolls und nennt den ersten Eintrag, der
      sie bricht: Rückgabe 0, wenn es unversehrt ist, sonst 1.
  korvalo_tool journal export --from JJJJ-MM-TT --to JJJJ-MM-TT (--csv DATEI | --pdf DATEI)
                              [--account KONTO] [ORDNER]
      Die Einträge des Zeitraums als CSV (UTF-8, ";" getrennt, Kopfzeile) oder als
      PDF-Tabelle; KONTO steht im Titel (Vorgabe: das Konto aus account.ini).
      ORDNER: Vorgabe ist der Ordner "journal" im lokalen Datenordner der Konsole.

Rückgabewerte: 0 erledigt, 1 fehlerhafte Eingabe (journal verify: Protokoll
               verändert), 2 falscher Aufruf,
               3 (decode) einzelne Zeilen waren keine lesbaren Datensätze.)";

// A usage error adds a second line pointing to --help; inputError does not.
int usageError(const QString& message) {
    tool::printError(QStringLiteral("korvalo_tool: ") + message);
    tool::printError(QStringLiteral("Hilfe: korvalo_tool --help"));
    return ExitUsage;
}

int inputError(const QString& message) {
    tool::printError(QStringLiteral("korvalo_tool: ") + message);
    return ExitBadInput;
}

// positional[0] is the command itself, so any further positional argument is refused.
int runDecode(const cli::Arguments& args) {
    if (args.positional.size() > 1)
        return usageError(QStringLiteral("decode erwartet keine weiteren Angaben."));
    if (!args.values.contains(QStringLiteral("account")))
        return usageError(QStringLiteral("Die Option --account fehlt."));
    const QString account = args.value(QStringLiteral("account"));
    if (const QString e = tool::checkAccountId(account); !e.isEmpty())
        return usageError(e);

    // The account is checked before reading, so a bad --account is reported before stdin is
    // consumed.
    const tool::DecodeResult result = tool::decodeGuestData(tool::readStandardInput(), account);
    if (!tool::writeStandardOutput(result.csv.toUtf8()))
        return inputError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
    // Unreadable lines do not stop decode: the readable rows have already been written, and the
    // exit code becomes 3.
    if (result.unreadableLines.isEmpty())
        return ExitOk;
    QStringList numbers;
    // At most 20 line numbers are listed, then "...". With 25 unreadable lines the message names
    // 25 lines but lists only the first 20.
    for (int n : result.unreadableLines.first(qMin<qsizetype>(20, result.unreadableLines.size())))
        numbers.append(QString::number(n));
    if (result.unreadableLines.size() > 20)
        numbers.append(QStringLiteral("..."));
    const qsizetype count = result.unreadableLines.size();
    tool::printError(count == 1 ? QStringLiteral("1 Zeile konnte nicht gelesen werden (Zeile %1).")
                                      .arg(numbers.join(QStringLiteral(", ")))
                                : QStringLiteral("%1 Zeilen konnten nicht gelesen werden (Zeilen %2).")
                                      .arg(count)
                                      .arg(numbers.join(QStringLiteral(", "))));
    return ExitPartly;
}

int runEncode(const cli::Arguments& args) {
    if (args.positional.size() > 1)
        return usageError(QStringLiteral("encode erwartet keine weiteren Angaben."));
    if (!args.values.contains(QStringLiteral("account")))
        return usageError(QStringLiteral("Die Option --account fehlt."));
    if (!args.values.contains(QStringLiteral("key")))
        return usageError(QStringLiteral("Die Option --key fehlt."));
    const QString account = args.value(QStringLiteral("account"));
    const QString key = args.value(QStringLiteral("key"));
    if (const QString e = tool::checkAccountId(account); !e.isEmpty())
        return usageError(e);
    if (const QString e = tool::checkBranchKey(key); !e.isEmpty())
        return usageError(e);
    // Today's date is the default. --today replaces it, and a value that does not parse is a usage
    // error rather than being ignored.
    QDate today = QDate::currentDate();
    if (args.values.contains(QStringLiteral("today"))) {
        const auto day = cli::parseDay(args.value(QStringLiteral("today")));
        if (!day)
            return usageError(QStringLiteral("--today erwartet ein Datum TT.MM.JJJJ."));
        today = *day;
    }

    const QByteArray input = tool::readStandardInput();
    const QString text = QString::fromUtf8(input);
    // QString::fromUtf8 puts U+FFFD in place of invalid bytes. The input is refused only when
    // U+FFFD shows up in the text but its UTF-8 form EF BF BD never occurs in the raw bytes.
    if (text.contains(QChar::ReplacementCharacter) && !input.contains("\xEF\xBF\xBD"))
        return inputError(QStringLiteral("Die Eingabe ist kein UTF-8 (CSV wird als UTF-8 erwartet)."));
    // RandomKeyDigits supplies the key digits for every record encoded in this run.
    RandomKeyDigits keys;
    const tool::EncodeResult result = tool::encodeGuestCsv(text, account, key, today, keys);
    if (!result.ok())
        return inputError(result.error);
    for (const QString& w : result.warnings)
        tool::printError(QStringLiteral("Hinweis: ") + w);
    // The lines are converted to Windows-1252, where the characters named in the warnings become
    // "?".
    if (!tool::writeStandardOutput(toCp1252(result.lines)))
        return inputError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
    return ExitOk;
}

// Both setting commands share this helper. On a missing or bad CODE it stores a usage exit code in
// *exitCode and returns nothing; on success *exitCode is left as it was.
std::optional<int> settingCodeOf(const cli::Arguments& args, int* exitCode) {
    if (args.positional.size() < 2) {
        *exitCode = usageError(QStringLiteral("Der CODE (92 bis 99) fehlt."));
        return std::nullopt;
    }
    const auto code = tool::parseSettingCode(args.positional.at(1));
    if (!code)
        *exitCode = usageError(QStringLiteral("Der CODE muss eine Zahl von 92 bis 99 sein, nicht \"%1\".")
                                   .arg(args.positional.at(1)));
    return code;
}

int runDecodeSetting(const cli::Arguments& args) {
    int exitCode = ExitOk;
    const auto code = settingCodeOf(args, &exitCode);
    if (!code)
        return exitCode;
    // The arity is checked only after CODE, so a bad code is reported first.
    if (args.positional.size() != 3)
        return usageError(QStringLiteral("decode-setting erwartet CODE und TEXT."));
    const auto value = tool::decodeSettingText(*code, args.positional.at(2));
    if (!value)
        return inputError(
            QStringLiteral("\"%1\" ist kein Einstellungscode (Zahlen 0 bis 255, je gefolgt von \"-\").")
                .arg(args.positional.at(2)));
    tool::writeStandardOutput(value->toUtf8() + '\n');
    return ExitOk;
}

// CODE comes from positional[1], and an optional value from positional[2].
int runEncodeSetting(const cli::Arguments& args) {
    int exitCode = ExitOk;
    const auto code = settingCodeOf(args, &exitCode);
    if (!code)
        return exitCode;
    if (args.positional.size() > 3)
        return usageError(QStringLiteral("encode-setting erwartet CODE und höchstens einen WERT."));
    QString value;
    // A missing value or a literal "-" means the value is read from stdin. Only the first line is
    // used, without its CR, so passwords need not appear on the command line.
    if (args.positional.size() == 3 && args.positional.at(2) != QLatin1StringView("-")) {
        value = args.positional.at(2);
    } else {
        QByteArray line = tool::readStandardInput();
        if (const qsizetype nl = line.indexOf('\n'); nl >= 0)
            line.truncate(nl);
        if (line.endsWith('\r'))
            line.chop(1);
        value = QString::fromUtf8(line);
    }
    // An empty value is refused because an unset setting is stored as an empty field, not as a
    // code.
    if (value.isEmpty())
        return inputError(QStringLiteral("Der Wert ist leer. Ein nicht gesetzter Wert wird als leeres Feld "
                                         "gespeichert, nicht als Code."));
    // Unlike encode, which only warns, a setting value with unstorable characters is refused
    // outright.
    if (const QString lost = tool::unstorableCharacters(value); !lost.isEmpty())
        return inputError(
            QStringLiteral("Der Wert enthält Zeichen, die nicht gespeichert werden können: \"%1\".")
                .arg(lost));
    RandomKeyDigits keys;
    tool::writeStandardOutput(Encode_Setting(*code, value, keys).toUtf8() + '\n');
    return ExitOk;
}

// --out names the folder for both key files. writeKeyPair reports failure as text, which becomes
// exit code 1.
int runKeygen(const cli::Arguments& args) {
    if (args.positional.size() > 1)
        return usageError(QStringLiteral("keygen erwartet keine weiteren Angaben."));
    const QString out = args.value(QStringLiteral("out"));
    if (out.isEmpty())
        return usageError(QStringLiteral("Die Option --out fehlt (Verzeichnis der Schlüssel)."));
    if (const QString error = tool::writeKeyPair(out); !error.isEmpty())
        return inputError(error);
    tool::writeStandardOutput(QStringLiteral("Schlüsselpaar geschrieben: %1, %2\n")
                                  .arg(tool::publicKeyFile(out), tool::secretKeyFile(out))
                                  .toUtf8());
    return ExitOk;
}

// The steps run in a fixed order: tag, secret key, input files, presence of the runner, packing,
// size limit, writing. Every failure ends the command before the output file is touched.
int runPackUpdate(const cli::Arguments& args) {
    const QString tag = args.value(QStringLiteral("tag"));
    if (tag.isEmpty())
        return usageError(QStringLiteral("Die Option --tag fehlt."));
    if (!update::isSafeTag(tag))
        return usageError(QStringLiteral("\"%1\" ist kein zulässiges Kennzeichen (1 bis 15 druckbare "
                                         "ASCII-Zeichen ohne / \\ .. < > : \" | ? *).")
                              .arg(tag));
    if (args.value(QStringLiteral("secret-key")).isEmpty())
        return usageError(QStringLiteral("Die Option --secret-key fehlt."));
    if (args.positional.size() < 2)
        return usageError(QStringLiteral("Es fehlen die Dateien des Pakets."));
    QString error;
    // The secret key file must hold exactly kSecretKeyBytes. Otherwise readKeyFile returns nothing
    // and fills error.
    const auto secret =
        tool::readKeyFile(args.value(QStringLiteral("secret-key")), update::kSecretKeyBytes, &error);
    if (!secret)
        return inputError(error);

    QList<update::StagedFile> files;
    // Every positional after the command is a package file. Only its base name is stored, and it
    // carries its executable flag.
    for (const QString& path : args.positional.mid(1)) {
        QFile in(path);
        if (!QFileInfo(path).isFile() || !in.open(QIODevice::ReadOnly))
            return inputError(QStringLiteral("%1 kann nicht gelesen werden.").arg(path));
        update::StagedFile file;
        file.name = QFileInfo(path).fileName();
        file.content = in.readAll();
        file.executable = QFileInfo(path).isExecutable();
        files.append(std::move(file));
    }
    // The package must contain the update program itself, matched by file name.
    const QString runner = update::runnerFileName();
    if (std::none_of(files.cbegin(), files.cend(),
                     [&](const update::StagedFile& f) { return f.name == runner; }))
        return inputError(QStringLiteral("Das Paket braucht das Update-Programm %1.").arg(runner));
    const std::optional<QByteArray> package = update::packUpdate(tag, files, *secret, &error);
    if (!package)
        return inputError(error);
    // The size limit is checked on the finished package. The shift by 20 turns the byte limit into
    // MiB for the message.
    if (package->size() > update::kMaxPackageBytes)
        return inputError(
            QStringLiteral("Das Paket wäre größer als %1 MiB.").arg(update::kMaxPackageBytes >> 20));
    // Without --out, the package is written as the tag followed by ".exe" in the current folder.
    const QString out = args.value(QStringLiteral("out"), tag + QStringLiteral(".exe"));
    // The package is written with FileAccess::Shared, while the journal CSV uses
    // FileAccess::OwnerOnly.
    if (!writeFileAtomically(out, *package, FileAccess::Shared))
        return inputError(QStringLiteral("%1 kann nicht geschrieben werden.").arg(out));
    tool::writeStandardOutput(
        QStringLiteral("%1: Update %2 mit %3 Dateien\n").arg(out, tag).arg(files.size()).toUtf8());
    return ExitOk;
}

// The package is checked against the public key and the optional --tag, and then each file is
// listed with its size and executable mark.
int runVerifyUpdate(const cli::Arguments& args) {
    if (args.value(QStringLiteral("public-key")).isEmpty())
        return usageError(QStringLiteral("Die Option --public-key fehlt."));
    if (args.positional.size() != 2)
        return usageError(QStringLiteral("verify-update erwartet genau ein PAKET."));
    QString error;
    const auto key =
        tool::readKeyFile(args.value(QStringLiteral("public-key")), update::kPublicKeyBytes, &error);
    if (!key)
        return inputError(error);
    const update::PackageContent content =
        update::readUpdatePackageFile(args.positional.at(1), *key, args.value(QStringLiteral("tag")));
    if (!content.ok)
        return inputError(QStringLiteral("ungültig: ") + content.error);
    QString text =
        QStringLiteral("gültig: Update %1 mit %2 Dateien\n").arg(content.tag).arg(content.files.size());
    for (const update::StagedFile& f : content.files)
        text += QStringLiteral("  %1 (%2 Bytes%3)\n")
                    .arg(f.name)
                    .arg(f.content.size())
                    .arg(f.executable ? QStringLiteral(", ausführbar") : QString());
    tool::writeStandardOutput(text.toUtf8());
    return ExitOk;
}

// For journal, positional[0] is "journal" and [1] is the subcommand, so the folder is at index 2.
// Without it, the default journal folder inside the console's local data folder is used.
QString journalFolderArgument(const cli::Arguments& args, qsizetype at) {
    if (args.positional.size() > at)
        return args.positional.at(at);
    return journal::journalFolder(LocalFolders::fromEnvironment());
}

int runJournalVerify(const cli::Arguments& args) {
    if (args.positional.size() > 3)
        return usageError(QStringLiteral("journal verify erwartet höchstens einen ORDNER."));
    const QString folder = journalFolderArgument(args, 2);
    if (!QFileInfo(folder).isDir())
        return inputError(QStringLiteral("Der Ordner %1 existiert nicht.").arg(folder));
    const journal::ChainCheck check = journal::verify(folder);
    tool::writeStandardOutput(check.message().toUtf8() + '\n');
    // The chain message goes to stdout in both cases; only the exit code tells an intact journal
    // from a broken one.
    return check.ok() ? ExitOk : ExitBadInput;
}

// Only a valid day written with exactly ten characters in year-month-day form is accepted. A
// missing option gives empty text, which is then reported as a wrong format.
std::optional<QDate> isoDay(const QString& text) {
    const QDate day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid() || text.size() != 10)
        return std::nullopt;
    return day;
}

int runJournalExport(const cli::Arguments& args) {
    if (args.positional.size() > 3)
        return usageError(QStringLiteral("journal export erwartet höchstens einen ORDNER."));
    const auto from = isoDay(args.value(QStringLiteral("from")));
    const auto to = isoDay(args.value(QStringLiteral("to")));
    if (!from || !to)
        return usageError(QStringLiteral("--from und --to erwarten ein Datum JJJJ-MM-TT."));
    // A one-day period, where --from equals --to, is allowed.
    if (*to < *from)
        return usageError(QStringLiteral("--to liegt vor --from."));
    const QString csvFile = args.value(QStringLiteral("csv"));
    const QString pdfFile = args.value(QStringLiteral("pdf"));
    // Exactly one output is required; giving both or neither is a usage error.
    if (csvFile.isEmpty() == pdfFile.isEmpty())
        return usageError(QStringLiteral("Es braucht genau eine der Optionen --csv DATEI und --pdf DATEI."));
    const QString folder = journalFolderArgument(args, 2);
    if (!QFileInfo(folder).isDir())
        return inputError(QStringLiteral("Der Ordner %1 existiert nicht.").arg(folder));

    QString error;
    // readPeriod signals failure only through error, so a non-empty error aborts even if records
    // came back.
    const QList<journal::Record> records = journal::readPeriod(folder, *from, *to, &error);
    if (!error.isEmpty())
        return inputError(error);
    if (!csvFile.isEmpty()) {
        if (!writeFileAtomically(csvFile, journal::csvBytes(records), FileAccess::OwnerOnly))
            return inputError(QStringLiteral("%1 kann nicht geschrieben werden.").arg(csvFile));
    } else {
        // The PDF title names --account when it is given, and otherwise the account id loaded from
        // account.ini.
        const QString account = args.values.contains(QStringLiteral("account"))
                                    ? args.value(QStringLiteral("account"))
                                    : AccountConfig::load(LocalFolders::fromEnvironment()).id;
        if (!journal::writePdf(pdfFile, records, *from, *to, account, &error))
            return inputError(error);
    }
    // The count is printed for both output kinds, and zero entries is still a success.
    tool::writeStandardOutput(QStringLiteral("%1: %2 Einträge\n")
                                  .arg(csvFile.isEmpty() ? pdfFile : csvFile)
                                  .arg(records.size())
                                  .toUtf8());
    return ExitOk;
}

// positional.value(1) is empty when no subcommand follows, and that is refused. verify takes no
// options; export takes the five listed below.
int runJournal(const cli::Arguments& args) {
    const QString sub = args.positional.value(1);
    const bool exporting = sub == QLatin1StringView("export");
    if (sub != QLatin1StringView("verify") && !exporting)
        return usageError(QStringLiteral("journal erwartet verify oder export."));
    // Option names are checked here because the allowed set depends on the subcommand. main's
    // general check is never reached for journal.
    const QStringList allowed =
        exporting ? QStringList{QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("csv"),
                                QStringLiteral("pdf"), QStringLiteral("account")}
                  : QStringList{};
    for (auto it = args.values.cbegin(); it != args.values.cend(); ++it) {
        if (!allowed.contains(it.key()))
            return usageError(QStringLiteral("journal %1 nimmt die Option --%2 nicht.").arg(sub, it.key()));
    }
    return exporting ? runJournalExport(args) : runJournalVerify(args);
}

// A PDF is laid out with fonts, which needs the GUI part of Qt; on a machine without
// a display it runs on the offscreen platform.
bool wantsPdf(int argc, char** argv) {
    // The scan stops at "--", since everything after it is positional; both "--pdf FILE" and
    // "--pdf=FILE" count.
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--")
            return false;
        if (arg == "--pdf" || arg.startsWith("--pdf="))
            return true;
    }
    return false;
}

} // namespace

// The application object is chosen before anything else runs. The GUI type is used only when a PDF
// is wanted.
int main(int argc, char** argv) {
    const bool gui = wantsPdf(argc, argv);
    // The platform must be set before QGuiApplication is built. A platform the user has already
    // chosen is kept.
    if (gui && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        gui ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    // The arguments are taken from QCoreApplication as QStrings, and the program name is dropped.
    const QStringList all = QCoreApplication::arguments().mid(1);

    const cli::Arguments args = cli::parse(
        all,
        {QStringLiteral("account"), QStringLiteral("key"), QStringLiteral("today"), QStringLiteral("out"),
         QStringLiteral("tag"), QStringLiteral("secret-key"), QStringLiteral("public-key"),
         QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("csv"), QStringLiteral("pdf")},
        {QStringLiteral("help")});
    // Help is checked before the parse error, so --help or a lone -h prints the usage even with
    // otherwise bad arguments.
    if (args.flags.contains(QStringLiteral("help")) ||
        (all.size() == 1 && all.first() == QLatin1StringView("-h"))) {
        tool::writeStandardOutput(QByteArray(kUsage) + '\n');
        return ExitOk;
    }
    if (!args.error.isEmpty())
        return usageError(args.error);
    if (args.positional.isEmpty())
        return usageError(
            QStringLiteral("Es fehlt der Befehl (decode, encode, decode-setting, encode-setting, keygen, "
                           "pack-update, verify-update, journal)."));

    const QString command = args.positional.first();
    const QStringList commands = {QStringLiteral("decode"),         QStringLiteral("encode"),
                                  QStringLiteral("decode-setting"), QStringLiteral("encode-setting"),
                                  QStringLiteral("keygen"),         QStringLiteral("pack-update"),
                                  QStringLiteral("verify-update"),  QStringLiteral("journal")};
    // An unknown command is reported before any option check, so the message names the command.
    if (!commands.contains(command))
        return usageError(QStringLiteral("Unbekannter Befehl \"%1\".").arg(command));
    // journal leaves here because its allowed options depend on the subcommand.
    if (command == QLatin1StringView("journal"))
        return runJournal(args);
    // Options that the command does not take are refused rather than ignored.
    const QStringList allowed =
        command == QLatin1StringView("decode") ? QStringList{QStringLiteral("account")}
        : command == QLatin1StringView("encode")
            ? QStringList{QStringLiteral("account"), QStringLiteral("key"), QStringLiteral("today")}
        : command == QLatin1StringView("keygen") ? QStringList{QStringLiteral("out")}
        : command == QLatin1StringView("pack-update")
            ? QStringList{QStringLiteral("tag"), QStringLiteral("secret-key"), QStringLiteral("out")}
        : command == QLatin1StringView("verify-update")
            ? QStringList{QStringLiteral("public-key"), QStringLiteral("tag")}
            : QStringList{};
    // decode-setting and encode-setting fall to the empty list, so any option given with them is
    // refused.
    for (auto it = args.values.cbegin(); it != args.values.cend(); ++it) {
        if (!allowed.contains(it.key()))
            return usageError(QStringLiteral("%1 nimmt die Option --%2 nicht.").arg(command, it.key()));
    }
    if (command == QLatin1StringView("decode"))
        return runDecode(args);
    if (command == QLatin1StringView("encode"))
        return runEncode(args);
    if (command == QLatin1StringView("decode-setting"))
        return runDecodeSetting(args);
    if (command == QLatin1StringView("encode-setting"))
        return runEncodeSetting(args);
    if (command == QLatin1StringView("keygen"))
        return runKeygen(args);
    if (command == QLatin1StringView("pack-update"))
        return runPackUpdate(args);
    if (command == QLatin1StringView("verify-update"))
        return runVerifyUpdate(args);
    // Every command in the list is dispatched above, so this return is reached only if the list
    // gains a command without a branch.
    return ExitUsage;
}
