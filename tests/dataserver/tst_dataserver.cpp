// The reference data server, tested through real HTTP against the real program.

#include "core/clock.h"
#include "core/key_digit_source.h"
#include "records/codec.h"
#include "testkit/http_get.h"
#include "testkit/server_fixture.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using korvalo::test::HttpClient;
using korvalo::test::httpGet;
using korvalo::test::HttpReply;
using korvalo::test::ServerFixture;

namespace {

// The account name that the account-based scripts take; the folder-based scripts (mainini,
// addfilialini, delmess) take kFolder instead, and rejectedInput checks that the two are not
// interchangeable.
const QString kAccount = QStringLiteral("K4711");
const QString kFolder = QStringLiteral("acc");
// Every script name is requested under this path of the served tree.
const QByteArray kScripts = "korvalo/DATA/";

// A syntactically valid record line: 16 code text fields, the first one given.
QByteArray recordLine(const QByteArray& indexCode, const QByteArray& filler = "70-65-66") {
    QByteArray line = indexCode;
    for (int i = 1; i < 16; ++i)
        line += "---" + filler;
    return line;
}

// Every file and folder under root with its content, to prove that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& root) {
    // Maps each path relative to root to its content. Folders read as "<folder>" and links as
    // "<link>" plus their target, so an added, removed or relinked entry changes the map. QMap
    // keeps the keys sorted, so two snapshots compare directly.
    QMap<QString, QByteArray> result;
    // Hidden and system entries are listed too, so a dot file or temporary file left behind also
    // shows up.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray content = "<folder>";
        if (info.isSymLink()) {
            content = "<link>" + info.symLinkTarget().toUtf8();
        } else if (info.isFile()) {
            QFile f(path);
            content = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        result.insert(QDir(root).relativeFilePath(path), content);
    }
    return result;
}

// A server with one account "K4711" in folder "acc" and a second account next to it.
struct Setup {
    // Not started on construction, because accounts must be registered before the server process
    // starts.
    ServerFixture server{ServerFixture::StartMode::DontStart};

    Setup() {
        server.addAccount(kAccount, kFolder);
        server.addAccount(QStringLiteral("K0815"), QStringLiteral("other"));
        // Two accounts, so tests can check that a request for one never reaches the other's
        // folder.
        server.start();
    }
    // Relative paths are resolved against the running server's base URL; script() puts the script
    // folder in front.
    HttpReply get(const QByteArray& relative) const { return httpGet(server.url(relative)); }
    HttpReply script(const QByteArray& nameAndQuery) const { return get(kScripts + nameAndQuery); }
};

} // namespace

// Each slot starts its own server process through ServerFixture or Setup, so no state crosses from
// one test to the next; each data slot feeds the slot of the same name.
class TestDataServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listensAndStopsCleanly_data();
    void listensAndStopsCleanly();
    void restartsOnTheSamePort();
    void filesAreServedByteForByte_data();
    void filesAreServedByteForByte();
    void errorPage_data();
    void errorPage();
    void errorPageLetters_data();
    void errorPageLetters();
    void branchLists();
    void recordsAreAddedAndDeleted();
    void deleteKeepsEveryOtherByte_data();
    void deleteKeepsEveryOtherByte();
    void queryIsDecodedExceptBlanks_data();
    void queryIsDecodedExceptBlanks();
    void settingsAreReplaced();
    void messagesAreListedReadAndDeleted();
    void sameMessageNameIsNeverOverwritten();
    void rejectedInput_data();
    void rejectedInput();
    void concurrentWritersLoseNothing();
    void deletesLoseNoAppendMadeMeanwhile();
    void accessLogOmitsQuery();
};

// The same test runs once per signal: SIGTERM and SIGINT must both end the server with exit code
// 0.
void TestDataServer::listensAndStopsCleanly_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestDataServer::listensAndStopsCleanly() {
    QFETCH(int, signal);
    ServerFixture server;
    QVERIFY2(server.isRunning(), qPrintable(server.errorString()));
    // The server's first log line names where it listens; the pattern allows only the loopback
    // address, with some port and a closing slash.
    const QByteArray first = server.log().split('\n').first();
    QVERIFY2(
        QRegularExpression(QStringLiteral("^korvalo_dataserver listening on http://127\\.0\\.0\\.1:\\d+/$"))
            .match(QString::fromLatin1(first))
            .hasMatch(),
        first.constData());
    // A request for a file that is not there gives 404 while the server runs.
    QCOMPARE(httpGet(server.url("korvalo/none.ini")).status, 404);
    QCOMPARE(server.stop(signal), 0);
}

void TestDataServer::restartsOnTheSamePort() {
    Setup s;
    QVERIFY2(s.server.isRunning(), qPrintable(s.server.errorString()));
    s.server.writeFile(QStringLiteral("korvalo/oasis2.ini"), "[map]\r\n");
    const QString base = s.server.base();
    QCOMPARE(s.get("korvalo/oasis2.ini").status, 200);

    // After stop, a request gets status 0 and no body, meaning no server answered.
    QCOMPARE(s.server.stop(), 0);
    const HttpReply down = httpGet(base.toLatin1() + "korvalo/oasis2.ini");
    QCOMPARE(down.status, 0);
    QVERIFY(down.body.isEmpty());

    // Started again, the server listens at the same base address and still serves the file written
    // before, so its files outlive a restart.
    QVERIFY2(s.server.start(), qPrintable(s.server.errorString()));
    QCOMPARE(s.server.base(), base);
    QCOMPARE(s.get("korvalo/oasis2.ini").body, QByteArray("[map]\r\n"));
}

// stored is the path written into the tree, requested is the path sent over HTTP, and content is
// the bytes both must hold.
void TestDataServer::filesAreServedByteForByte_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<QByteArray>("content");

    // All 256 byte values, three times over (768 bytes), so any byte altered on the way shows.
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += char(i);
    QTest::newRow("binary update") << QStringLiteral("korvalo/update/42_1.exe")
                                   << QByteArray("korvalo/update/42_1.exe") << allBytes.repeated(3);
    // Non-ASCII bytes, CR LF and a literal "%20" inside the content must come back unchanged.
    QTest::newRow("Windows-1252 text")
        << QStringLiteral("korvalo/DATA/acc/main.ini") << QByteArray("korvalo/DATA/acc/main.ini")
        << QByteArray("Gr\xFC\xDF"
                      "e,\x80,%20\r\nzweite Zeile\r\n");
    QTest::newRow("empty file") << QStringLiteral("korvalo/update/main_n.ini")
                                << QByteArray("korvalo/update/main_n.ini") << QByteArray();
    // A name that holds the characters "%20" is served when requested with that same text.
    QTest::newRow("stored %20 in a name") << QStringLiteral("korvalo/DATA/acc/mess/a%20b.ini")
                                          << QByteArray("korvalo/DATA/acc/mess/a%20b.ini") << QByteArray("x");
    // Here the stored name has a blank, and the request escapes it as %20.
    QTest::newRow("blank in a name") << QStringLiteral("korvalo/DATA/acc/c d.ini")
                                     << QByteArray("korvalo/DATA/acc/c%20d.ini") << QByteArray("y");
    // Escaped letters in the path are decoded: %61cc is acc and %78.ini is x.ini.
    QTest::newRow("escaped letters") << QStringLiteral("korvalo/DATA/acc/x.ini")
                                     << QByteArray("korvalo/DATA/%61cc/%78.ini") << QByteArray("z");
}

void TestDataServer::filesAreServedByteForByte() {
    QFETCH(QString, stored);
    QFETCH(QByteArray, requested);
    QFETCH(QByteArray, content);
    Setup s;
    // writeFile puts the bytes into the served tree directly, not over HTTP.
    QVERIFY(s.server.writeFile(stored, content));
    const HttpReply reply = s.get(requested);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, content);
}

void TestDataServer::errorPage_data() {
    QTest::addColumn<QByteArray>("requested");
    // Every row must give the same 404 page, whether the target is missing, a folder, outside the
    // korvalo tree, hidden, or reached through "..", escapes or links, or is a script name used
    // where it does not belong.
    QTest::newRow("missing file") << QByteArray("korvalo/DATA/acc/x12345.ini");
    QTest::newRow("folder") << QByteArray("korvalo/DATA/acc");
    QTest::newRow("folder with slash") << QByteArray("korvalo/DATA/acc/");
    QTest::newRow("served root") << QByteArray("korvalo/");
    QTest::newRow("outside korvalo") << QByteArray("outside.ini");
    QTest::newRow("registry") << QByteArray("accounts.ini");
    QTest::newRow("dot file") << QByteArray("korvalo/DATA/acc/.secret.ini");
    QTest::newRow("dot folder") << QByteArray("korvalo/.git/config");
    QTest::newRow("..") << QByteArray("korvalo/../accounts.ini");
    QTest::newRow(".. inside") << QByteArray("korvalo/DATA/../../outside.ini");
    // %2F escapes a slash, so the decoded path would step up out of korvalo.
    QTest::newRow("encoded ..%2F") << QByteArray("korvalo/..%2Faccounts.ini");
    QTest::newRow("encoded %2E%2E") << QByteArray("korvalo/%2E%2E/%2e%2e/outside.ini");
    QTest::newRow("symlink out of the tree") << QByteArray("korvalo/DATA/acc/link.ini");
    QTest::newRow("symlinked folder out of the tree") << QByteArray("korvalo/DATA/acc/up/accounts.ini");
    QTest::newRow("symlink to a dot file") << QByteArray("korvalo/DATA/acc/hidden.ini");
    // The double slash makes an empty segment; flics.ini exists at the path without it, yet this
    // request must not reach it.
    QTest::newRow("empty segment") << QByteArray("korvalo//DATA/acc/flics.ini");
    QTest::newRow("unknown script") << QByteArray("korvalo/DATA/nosuch.cgi?K4711");
    QTest::newRow("script file in a folder") << QByteArray("korvalo/DATA/acc/tool.cgi");
    QTest::newRow("script name in a folder") << QByteArray("korvalo/DATA/acc/showflics.cgi?K4711");
}

void TestDataServer::errorPage() {
    QFETCH(QByteArray, requested);
    Setup s;
    // Each planted file holds "SECRET", so a 404 body that showed any of them fails the checks
    // below.
    QVERIFY(s.server.writeFile(QStringLiteral("outside.ini"), "SECRET outside"));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/flics.ini"), "SECRET list"));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/.secret.ini"), "SECRET dot"));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/.git/config"), "SECRET git"));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/tool.cgi"), "SECRET script"));
    // link.ini points at outside.ini, which lies outside the served korvalo tree.
    QVERIFY(QFile::link(s.server.path(QStringLiteral("outside.ini")),
                        s.server.path(QStringLiteral("korvalo/DATA/acc/link.ini"))));
    // up points at the server root, so up/accounts.ini would reach the registry file.
    QVERIFY(QFile::link(s.server.root(), s.server.path(QStringLiteral("korvalo/DATA/acc/up"))));
    // hidden.ini is a visible name for the dot file .secret.ini.
    QVERIFY(QFile::link(s.server.path(QStringLiteral("korvalo/DATA/acc/.secret.ini")),
                        s.server.path(QStringLiteral("korvalo/DATA/acc/hidden.ini"))));

    const HttpReply reply = s.get(requested);
    QCOMPARE(reply.status, 404);
    // Peers know a missing file by "<HTML>".
    QVERIFY2(reply.body.startsWith("<HTML>"), reply.body.constData());
    QVERIFY(!reply.body.contains("SECRET"));
    // The error page names no account either.
    QVERIFY(!reply.body.contains("K4711"));
}

void TestDataServer::errorPageLetters_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("requested");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("page");

    const QByteArray missing = "korvalo/DATA/acc/x12345.ini";
    const QByteArray script = "korvalo/DATA/nosuch.cgi?K4711";
    // A path of 8108 bytes, long enough to be refused with 414.
    const QByteArray tooLong = "korvalo/" + QByteArray(8100, 'a');
    const QByteArray notFound = "<HTML><HEAD><TITLE>404 Not Found</TITLE></HEAD><BODY><H1>404 Not Found</H1>";
    const QByteArray notFoundSmall =
        "<html><head><title>404 Not Found</title></head><body><h1>404 Not Found</h1>";
    // An extra program argument that makes the server write its error pages in small letters.
    const QStringList small{QStringLiteral("--lowercase-error-pages")};
    // Each row pairs the arguments, the request, the expected status and the start of the page;
    // only the start is compared.
    QTest::newRow("missing file") << QStringList() << missing << 404 << notFound;
    QTest::newRow("unknown script") << QStringList() << script << 404 << notFound;
    QTest::newRow("request too long")
        << QStringList() << tooLong << 414 << QByteArray("<HTML><HEAD><TITLE>414 URI Too Long</TITLE>");
    // For tests of clients that must cope with servers writing small letters.
    QTest::newRow("small letters: missing file") << small << missing << 404 << notFoundSmall;
    QTest::newRow("small letters: unknown script") << small << script << 404 << notFoundSmall;
    QTest::newRow("small letters: request too long")
        << small << tooLong << 414 << QByteArray("<html><head><title>414 URI Too Long</title>");
}

void TestDataServer::errorPageLetters() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, requested);
    QFETCH(int, status);
    QFETCH(QByteArray, page);
    ServerFixture server(ServerFixture::StartMode::DontStart);
    QVERIFY(server.addAccount(kAccount, kFolder));
    // The arguments are set before start(), since they go to the server process.
    server.setExtraArguments(arguments);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const HttpReply reply = httpGet(server.url(requested));
    QCOMPARE(reply.status, status);
    QVERIFY2(reply.body.startsWith(page), reply.body.constData());
}

void TestDataServer::branchLists() {
    Setup s;
    // The branch list must be served exactly as stored, including its "%20" escapes.
    const QByteArray list = "12345---Neustadt%20Halle%202---AB12C---01.02.2020\r\n"
                            "54321---Altdorf---ZZ9ZZ---03.04.2021\r\n";
    const QByteArray idList = "11111---ID%20Halle---ID001---05.06.2022\r\n";
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/flics.ini"), list));
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/flicsID.ini"), idList));

    HttpReply reply = s.script("showflics.cgi?K4711");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, list);
    // Scripts answer as plain text.
    QVERIFY(reply.contentType.startsWith("text/plain"));
    QCOMPARE(s.script("showflicsID.cgi?K4711").body, idList);

    // No error page here: its lines would turn into branch entries.
    reply = s.script("showflics.cgi?K9999");
    // An unknown account still gives 200 with an empty body, not the error page.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray());
    // K0815 is known but has no flics.ini, so its body is empty as well.
    QCOMPARE(s.script("showflics.cgi?K0815").body, QByteArray()); // known account without a list
    // An empty query gives an empty body too.
    QCOMPARE(s.script("showflicsID.cgi?").body, QByteArray());
}

void TestDataServer::recordsAreAddedAndDeleted() {
    Setup s;
    // Two real record lines from the record codec, one with umlauts.
    korvalo::SequenceKeyDigits keys{3, 1, 4, 1, 5, 9, 2, 6};
    const QDate today(2024, 2, 1);
    korvalo::GuestRecord first{QStringLiteral("MMaaxx1980"), QStringLiteral("Müller"), QStringLiteral("Max")};
    first[korvalo::FieldBirthDate] = QStringLiteral("01.06.1980");
    korvalo::GuestRecord second{QStringLiteral("EEbbyy1975"), QStringLiteral("Bäcker"),
                                QStringLiteral("Eva")};
    korvalo::Escape_Fields(first);
    korvalo::Escape_Fields(second);
    // Encode_Record gives each record's line and its encoded index; the line goes to the add
    // script and the index to the delete script.
    const auto a = korvalo::Encode_Record(first, kAccount, u"AB12C", today, keys);
    const auto b = korvalo::Encode_Record(second, kAccount, u"AB12C", today, keys);
    const QByteArray lineA = a.recordLine.toLatin1();
    const QByteArray lineB = b.recordLine.toLatin1();

    // Add answers "OK" and puts the line into data/AB12C.ini with CR LF after it, in order of
    // arrival.
    QCOMPARE(s.script("addclientF.cgi?K4711;AB12C;" + lineA).body, QByteArray("OK"));
    QCOMPARE(s.script("addclientF.cgi?K4711;AB12C;" + lineB).body, QByteArray("OK"));
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")),
             lineA + "\r\n" + lineB + "\r\n");
    // The stored file can also be read as a plain file over HTTP.
    QCOMPARE(s.get("korvalo/DATA/acc/data/AB12C.ini").body, lineA + "\r\n" + lineB + "\r\n");

    // Delete by the encoded index number: only the matching line goes.
    HttpReply reply = s.script("delclientF.cgi?K4711---AB12C---" + a.encodedIndex.toLatin1());
    QCOMPARE(reply.status, 200);
    // Delete takes account, branch key and code separated by "---", and answers "ok" in small
    // letters, unlike add.
    QCOMPARE(reply.body, QByteArray("ok"));
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), lineB + "\r\n");

    // Nothing matched, or no file at all: still "ok", nothing changed.
    QCOMPARE(s.script("delclientF.cgi?K4711---AB12C---" + a.encodedIndex.toLatin1()).body, QByteArray("ok"));
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")), lineB + "\r\n");
    // A code in a branch that has no file also gives "ok" and creates no file.
    QCOMPARE(s.script("delclientF.cgi?K4711---QQ1QQ---12-34").body, QByteArray("ok"));
    QVERIFY(!s.server.fileExists(QStringLiteral("korvalo/DATA/acc/data/QQ1QQ.ini")));

    // Every line of a code goes, a line that only starts with the code stays; a
    // hand-made file without a final line end keeps its last line whole.
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/data/ZZ9ZZ.ini"),
                               recordLine("1-2") + "\r\n" + recordLine("1-23") + "\r\n" + recordLine("1-2") +
                                   "\r\n" + recordLine("5")));
    QCOMPARE(s.script("delclientF.cgi?K4711---ZZ9ZZ---1-2").body, QByteArray("ok"));
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/ZZ9ZZ.ini")),
             recordLine("1-23") + "\r\n" + recordLine("5"));
    QCOMPARE(s.script("addclientF.cgi?K4711;ZZ9ZZ;" + recordLine("7")).body, QByteArray("OK"));
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/ZZ9ZZ.ini")),
             recordLine("1-23") + "\r\n" + recordLine("5") + "\r\n" + recordLine("7") + "\r\n");

    // The time stamp of the branch, blank kept as "%20".
    QCOMPARE(s.script("timestampF.cgi?K4711---AB12C---01.02.2024%2012:30:05").body, QByteArray("OK"));
    // The stamp file holds the text as sent, with %20 kept and no line end.
    QCOMPARE(s.get("korvalo/DATA/acc/timestamp/AB12C.ini").body, QByteArray("01.02.2024%2012:30:05"));
    // A second stamp replaces the first.
    QCOMPARE(s.script("timestampF.cgi?K4711---AB12C---02.02.2024%2008:00:00").body, QByteArray("OK"));
    QCOMPARE(s.server.readFile(QStringLiteral("korvalo/DATA/acc/timestamp/AB12C.ini")),
             QByteArray("02.02.2024%2008:00:00"));
}

void TestDataServer::deleteKeepsEveryOtherByte_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QByteArray>("after");

    // The server reads a guest file in parts of 1 MiB; lines around the end of a part.
    constexpr int kPart = 1 << 20;
    // filler(n) is exactly n bytes: "9---" (4 bytes), n − 6 x's and CR LF (2 bytes). It puts the
    // next line at a chosen offset; filler(kPart − 3) makes m start three bytes before the end of
    // the 1048576-byte part.
    const auto filler = [](int bytes) { return "9---" + QByteArray(bytes - 6, 'x') + "\r\n"; };
    // m is one whole matching line with CR LF; a and b are lines with other codes. With
    // filler(kPart − m.size() + 1), the LF that ends m falls on offset kPart, the first byte of
    // the second part.
    const QByteArray m = recordLine("1-2") + "\r\n"; // the lines of the code 1-2
    const QByteArray a = recordLine("5") + "\r\n";
    const QByteArray b = recordLine("6") + "\r\n";
    // 6 + 2621440 + 2 bytes, a line that spans more than two parts.
    const QByteArray longLine = "1-2---" + QByteArray(kPart * 5 / 2, '7') + "\r\n";

    struct Case {
        const char* name;
        QByteArray before;
        QByteArray code;
        QByteArray after;
    };
    // A line goes when its first field equals the code and is ended by "---" or a line end (CR LF,
    // LF, or a lone CR at the end of the file). Lines starting 1-23, 11-2, "1-2-3" or "1-2--"
    // stay. With filler(kPart − 4), the CR of "1-2\r\n" is a part's last byte and the LF is the
    // next part's first.
    const std::vector<Case> cases{
        {"first line", m + a + b, "1-2", a + b},
        {"last line", a + b + m, "1-2", a + b},
        {"last line without line end", a + recordLine("1-2"), "1-2", a},
        {"kept last line without line end", m + a + recordLine("6"), "1-2", a + recordLine("6")},
        {"lone CR ending the file", a + "1-2\r", "1-2", a},
        {"several lines, side by side and apart", m + m + a + m + b + m, "1-2", a + b},
        {"every line", m + m, "1-2", QByteArray()},
        {"nothing matches", a + b, "1-2", a + b},
        {"codes that only start alike or contain it",
         recordLine("1-23") + "\r\n" + recordLine("11-2") + "\r\n" + "1-2-3---4\r\n1-2--\r\n" + m, "1-2",
         recordLine("1-23") + "\r\n" + recordLine("11-2") + "\r\n" + "1-2-3---4\r\n1-2--\r\n"},
        {"a line that is only the code", "1-2\r\n" + a + "1-2\n", "1-2", a},
        {"LF line ends", recordLine("1-2") + "\n" + recordLine("5") + "\n", "1-2", recordLine("5") + "\n"},
        {"empty lines stay", "\r\n" + m + "\n\r\n", "1-2", "\r\n\n\r\n"},
        {"line across the end of a part", filler(kPart - 3) + m + a, "1-2", filler(kPart - 3) + a},
        {"CR and LF on both sides of a part end", filler(kPart - 4) + "1-2\r\n" + a, "1-2",
         filler(kPart - 4) + a},
        {"line at the start of a part", filler(kPart) + m + a, "1-2", filler(kPart) + a},
        {"line end at the start of a part", filler(kPart - int(m.size()) + 1) + m + a, "1-2",
         filler(kPart - int(m.size()) + 1) + a},
        {"line longer than two parts", a + longLine + b + m, "1-2", a + b},
        {"kept line longer than two parts", m + "5" + longLine.mid(3) + m, "1-2", "5" + longLine.mid(3)},
    };
    // Every case runs twice, the second time with --copy-by-read.
    for (const Case& c : cases) {
        QTest::addRow("%s", c.name) << QStringList() << c.before << c.code << c.after;
        QTest::addRow("%s, copied by read", c.name)
            << QStringList{QStringLiteral("--copy-by-read")} << c.before << c.code << c.after;
    }
}

// A delete takes every line of the code out, byte for byte, wherever it lies, and
// nothing else.
void TestDataServer::deleteKeepsEveryOtherByte() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, code);
    QFETCH(QByteArray, after);
    ServerFixture server(ServerFixture::StartMode::DontStart);
    QVERIFY(server.addAccount(kAccount, kFolder));
    server.setExtraArguments(arguments);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const QString file = QStringLiteral("korvalo/DATA/acc/data/AB12C.ini");
    QVERIFY(server.writeFile(file, before));

    // The code goes after the second "---" as given, unescaped.
    const HttpReply reply = httpGet(server.url(kScripts + "delclientF.cgi?K4711---AB12C---" + code));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.body, QByteArray("ok"));
    const QByteArray stored = server.readFile(file);
    // Sizes are compared first, so a mismatch reports two numbers; the bytes are then checked with
    // QVERIFY, which prints no content of files that can be megabytes long.
    QCOMPARE(stored.size(), after.size());
    QVERIFY(stored == after);
    // No hidden file matching ".*.tmp.*" may be left in the data folder after the delete.
    QVERIFY(QDir(server.path(QStringLiteral("korvalo/DATA/acc/data")))
                .entryList(QStringList{QStringLiteral(".*.tmp.*")}, QDir::Hidden | QDir::Files)
                .isEmpty());
}

void TestDataServer::queryIsDecodedExceptBlanks_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("stored");

    // A blank escaped as %20 is stored as the three characters %20, not as a blank.
    QTest::newRow("blank stays %20") << QByteArray("mainini.cgi?acc;,,,http://oasis.example/a%20b,,001,")
                                     << QStringLiteral("korvalo/DATA/acc/main.ini")
                                     << QByteArray(",,,http://oasis.example/a%20b,,001,");
    // Other escapes are decoded whatever case their hex digits use: %3A, %2F, %2f and %41 give
    // ":", "/", "/" and "A".
    QTest::newRow("escapes decoded") << QByteArray(
                                            "mainini.cgi?acc;1-2-,,,http%3A%2F%2Fo.example%2fx,%41,001,")
                                     << QStringLiteral("korvalo/DATA/acc/main.ini")
                                     << QByteArray("1-2-,,,http://o.example/x,A,001,");
    // Characters that carry meaning in URLs are stored unchanged.
    QTest::newRow("raw query characters stored as they come")
        << QByteArray("mainini.cgi?acc;,,,https://o.example/p?a=1&b=(2)*!$'@x+y,,001,")
        << QStringLiteral("korvalo/DATA/acc/main.ini")
        << QByteArray(",,,https://o.example/p?a=1&b=(2)*!$'@x+y,,001,");
    // Escaped bytes become raw bytes: Windows-1252 letters, an LF inside the message body and
    // 0x80; only %20 stays escaped.
    QTest::newRow("Windows-1252 bytes") << QByteArray("addmess.cgi?K4711;n_1;Gr%FC%DFe%0A%80_zwei%20W")
                                        << QStringLiteral("korvalo/DATA/acc/mess/n_1.ini")
                                        << QByteArray("Gr\xFC\xDF"
                                                      "e\n\x80_zwei%20W");
    // '+' is no blank, and a '%' not followed by two hex digits stays as it is.
    QTest::newRow("plus and broken escapes kept")
        << QByteArray("addfilialini.cgi?acc;AB12C;[clients],pass=a+b%zz%4,x=%")
        << QStringLiteral("korvalo/DATA/acc/xAB12C.ini") << QByteArray("[clients],pass=a+b%zz%4,x=%");
    // Decoding happens once: %2520 becomes the text %20, which is kept and not turned into a
    // blank.
    QTest::newRow("escaped %20 is no blank")
        << QByteArray("addfilialini.cgi?acc;AB12C;[clients],a=%2520")
        << QStringLiteral("korvalo/DATA/acc/xAB12C.ini") << QByteArray("[clients],a=%20");
    // An empty file name marks this row: with "?" escaped in the script name there is no query,
    // and the script is unknown.
    QTest::newRow("escaped separators")
        << QByteArray("addclientF.cgi%3FK4711;AB12C;1") << QString() << QByteArray();
    // Escaped semicolons split the fields like plain ones, giving the folder acc and the key
    // AB12C.
    QTest::newRow("escaped semicolons split")
        << QByteArray("addfilialini.cgi?acc%3BAB12C%3B[clients],a=1")
        << QStringLiteral("korvalo/DATA/acc/xAB12C.ini") << QByteArray("[clients],a=1");
}

void TestDataServer::queryIsDecodedExceptBlanks() {
    QFETCH(QByteArray, request);
    QFETCH(QString, file);
    QFETCH(QByteArray, stored);
    Setup s;
    const HttpReply reply = s.script(request);
    if (file.isEmpty()) {
        // "?" escaped in the path is no query: no such script.
        QCOMPARE(reply.status, 404);
        return;
    }
    QCOMPARE(reply.body, QByteArray("OK"));
    QVERIFY(s.server.fileExists(file));
    QCOMPARE(s.server.readFile(file), stored);
}

void TestDataServer::settingsAreReplaced() {
    Setup s;
    // main.ini is written by folder, not by account, and each call replaces the whole content.
    const QByteArray main1 = "49-50-51-,52-53-54-,55-56-57-,http://portal.example/oasisweb/index.xhtml,,001,";
    QCOMPARE(s.script("mainini.cgi?acc;" + main1).body, QByteArray("OK"));
    QCOMPARE(s.get("korvalo/DATA/acc/main.ini").body, main1);
    QCOMPARE(s.script("mainini.cgi?acc;,,,,,,").body, QByteArray("OK"));
    QCOMPARE(s.get("korvalo/DATA/acc/main.ini").body, QByteArray(",,,,,,"));
    // A write to acc gives the other folder no main.ini.
    QVERIFY(!s.server.fileExists(QStringLiteral("korvalo/DATA/other/main.ini")));

    // Fields after the second semicolon are kept whole, so the ';' inside "a;b" survives.
    const QByteArray branch =
        "[clients],Fset=0,COVIDLOG=1,OASISUserNr=001,[settings],CGP1=80,CGpwd=a;b,FPaktiv=1";
    QCOMPARE(s.script("addfilialini.cgi?acc;AB12C;" + branch).body, QByteArray("OK"));
    QCOMPARE(s.get("korvalo/DATA/acc/xAB12C.ini").body, branch);
    QCOMPARE(s.script("addfilialini.cgi?acc;AB12C;[clients],log=1").body, QByteArray("OK"));
    QCOMPARE(s.get("korvalo/DATA/acc/xAB12C.ini").body, QByteArray("[clients],log=1"));
    // No settings file exists for another key, so it gives 404.
    QCOMPARE(s.get("korvalo/DATA/acc/xZZ9ZZ.ini").status, 404);
}

void TestDataServer::messagesAreListedReadAndDeleted() {
    Setup s;
    QCOMPARE(s.script("readmess.cgi?K4711").body, QByteArray()); // no messages yet

    // addmess takes account, message name and body, and stores the body as mess/<name>.ini.
    QCOMPARE(s.script("addmess.cgi?K4711;2024_9_5_9:7_MAIN_0_;Bitte%20melden").body, QByteArray("OK"));
    QCOMPARE(s.script("addmess.cgi?K4711;2024_10_1_14:5_12345---Neustadt_AB12C;Hallo_Welt%20heute").body,
             QByteArray("OK"));
    QCOMPARE(s.script("addmess.cgi?K4711;2024_8_5_9:7_MAIN_0_;alt").body, QByteArray("OK"));
    // A hidden file in the mess folder, which the list must leave out.
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/mess/.tmp-left-over"), "x"));

    // Names with their ".ini", each followed by "<br>", in text order.
    const HttpReply list = s.script("readmess.cgi?K4711");
    QCOMPARE(list.status, 200);
    // Text order: "2024_10" comes before "2024_8" and "2024_9" because '1' sorts before '8' and
    // '9'; the hidden file is absent.
    QCOMPARE(list.body, QByteArray("2024_10_1_14:5_12345---Neustadt_AB12C.ini<br>"
                                   "2024_8_5_9:7_MAIN_0_.ini<br>"
                                   "2024_9_5_9:7_MAIN_0_.ini<br>"));
    QCOMPARE(s.script("readmess.cgi?K0815").body, QByteArray()); // the other account has none

    // A colon in a message name works both raw and escaped as %3A.
    QCOMPARE(s.get("korvalo/DATA/acc/mess/2024_10_1_14:5_12345---Neustadt_AB12C.ini").body,
             QByteArray("Hallo_Welt%20heute"));
    QCOMPARE(s.get("korvalo/DATA/acc/mess/2024_9_5_9%3A7_MAIN_0_.ini").body, QByteArray("Bitte%20melden"));

    // delmess takes the folder and the name without ".ini"; deleting a name that is already gone
    // still answers "OK".
    QCOMPARE(s.script("delmess.cgi?acc;2024_9_5_9:7_MAIN_0_").body, QByteArray("OK"));
    QVERIFY(!s.server.fileExists(QStringLiteral("korvalo/DATA/acc/mess/2024_9_5_9:7_MAIN_0_.ini")));
    QCOMPARE(s.script("delmess.cgi?acc;2024_9_5_9:7_MAIN_0_").body, QByteArray("OK")); // already gone
    QCOMPARE(s.script("readmess.cgi?K4711").body, QByteArray("2024_10_1_14:5_12345---Neustadt_AB12C.ini<br>"
                                                             "2024_8_5_9:7_MAIN_0_.ini<br>"));
    QCOMPARE(s.get("korvalo/DATA/acc/mess/2024_9_5_9:7_MAIN_0_.ini").status, 404);
}

// Adding under an existing name stores the new text under the next free suffix, _2, _3 and so on,
// and leaves the first file as it was.
void TestDataServer::sameMessageNameIsNeverOverwritten() {
    Setup s;
    const QByteArray name = "2024_8_5_9:7_MAIN_0_";
    QCOMPARE(s.script("addmess.cgi?K4711;" + name + ";erste").body, QByteArray("OK"));
    QCOMPARE(s.script("addmess.cgi?K4711;" + name + ";zweite").body, QByteArray("OK"));
    QCOMPARE(s.script("addmess.cgi?K4711;" + name + ";dritte").body, QByteArray("OK"));

    QCOMPARE(s.get("korvalo/DATA/acc/mess/" + name + ".ini").body, QByteArray("erste"));
    QCOMPARE(s.get("korvalo/DATA/acc/mess/" + name + "_2.ini").body, QByteArray("zweite"));
    QCOMPARE(s.get("korvalo/DATA/acc/mess/" + name + "_3.ini").body, QByteArray("dritte"));
    // The list keeps "name.ini" before "name_2.ini" in text order.
    QCOMPARE(s.script("readmess.cgi?K4711").body,
             name + ".ini<br>" + name + "_2.ini<br>" + name + "_3.ini<br>");

    // A freed name is used again; the later copies stay as they are.
    QCOMPARE(s.script("delmess.cgi?acc;" + name).body, QByteArray("OK"));
    // The freed base name is taken by the next add.
    QCOMPARE(s.script("addmess.cgi?K4711;" + name + ";vierte").body, QByteArray("OK"));
    QCOMPARE(s.get("korvalo/DATA/acc/mess/" + name + ".ini").body, QByteArray("vierte"));
    QCOMPARE(s.get("korvalo/DATA/acc/mess/" + name + "_2.ini").body, QByteArray("zweite"));
}

void TestDataServer::rejectedInput_data() {
    QTest::addColumn<QByteArray>("request");
    // A well-formed line, so each add row is refused only for the one part of the input it
    // changes.
    const QByteArray line = recordLine("12-34");

    QTest::newRow("add: unknown account") << "addclientF.cgi?K9999;AB12C;" + line;
    QTest::newRow("add: folder instead of account") << "addclientF.cgi?acc;AB12C;" + line;
    QTest::newRow("add: no separators") << QByteArray("addclientF.cgi?K4711");
    QTest::newRow("add: no query") << QByteArray("addclientF.cgi");
    // Branch keys must have five characters; four and six are refused.
    QTest::newRow("add: key of 4") << "addclientF.cgi?K4711;AB12;" + line;
    QTest::newRow("add: key of 6") << "addclientF.cgi?K4711;AB12CD;" + line;
    QTest::newRow("add: key with dots") << "addclientF.cgi?K4711;..%2FAB;" + line;
    QTest::newRow("add: key with umlaut") << "addclientF.cgi?K4711;AB%FC2C;" + line;
    QTest::newRow("add: key with blank") << "addclientF.cgi?K4711;AB%20C;" + line;
    QTest::newRow("add: line with letters") << "addclientF.cgi?K4711;AB12C;" + recordLine("12-ab");
    // Cutting at the last "---" leaves fifteen fields.
    QTest::newRow("add: line of 15 fields")
        << "addclientF.cgi?K4711;AB12C;" + line.left(line.lastIndexOf("---"));
    QTest::newRow("add: line with CR LF") << "addclientF.cgi?K4711;AB12C;" + line + "%0D%0A" + line;
    QTest::newRow("add: line with LF") << "addclientF.cgi?K4711;AB12C;" + line + "%0A" + line;
    QTest::newRow("add: line with markup") << "addclientF.cgi?K4711;AB12C;" + line + "%3CHTML%3E";
    // Four dashes are no valid separator.
    QTest::newRow("add: line with ----") << "addclientF.cgi?K4711;AB12C;1----" + line;
    QTest::newRow("add: empty line") << QByteArray("addclientF.cgi?K4711;AB12C;");

    QTest::newRow("delete: unknown account") << QByteArray("delclientF.cgi?K9999---AB12C---12-34");
    QTest::newRow("delete: ; separators") << QByteArray("delclientF.cgi?K4711;AB12C;12-34");
    QTest::newRow("delete: bad key") << QByteArray("delclientF.cgi?K4711---..%2F..---12-34");
    QTest::newRow("delete: code with letters") << QByteArray("delclientF.cgi?K4711---AB12C---12-3x");
    QTest::newRow("delete: empty code") << QByteArray("delclientF.cgi?K4711---AB12C---");
    // A delete code is one field; a second field gets it refused.
    QTest::newRow("delete: code of two fields")
        << QByteArray("delclientF.cgi?K4711---AB12C---12-34---70-65-66");

    QTest::newRow("stamp: unknown account")
        << QByteArray("timestampF.cgi?K9999---AB12C---01.02.2024%2012:00:00");
    QTest::newRow("stamp: bad key") << QByteArray("timestampF.cgi?K4711---AB-2C---01.02.2024%2012:00:00");
    QTest::newRow("stamp: line break")
        << QByteArray("timestampF.cgi?K4711---AB12C---01.02.2024%0D%0A12:00:00");
    QTest::newRow("stamp: empty") << QByteArray("timestampF.cgi?K4711---AB12C---");

    QTest::newRow("main: unknown folder") << QByteArray("mainini.cgi?nofolder;,,,,,,");
    QTest::newRow("main: account instead of folder") << QByteArray("mainini.cgi?K4711;,,,,,,");
    QTest::newRow("main: .. as folder") << QByteArray("mainini.cgi?..;,,,,,,");
    QTest::newRow("main: folder path") << QByteArray("mainini.cgi?acc%2F..%2Fother;,,,,,,");
    QTest::newRow("main: line break") << QByteArray("mainini.cgi?acc;1-,%0A,,,,,");
    QTest::newRow("main: no separator") << QByteArray("mainini.cgi?acc");

    QTest::newRow("branch: unknown folder") << QByteArray("addfilialini.cgi?nofolder;AB12C;[clients],a=1");
    QTest::newRow("branch: bad key") << QByteArray("addfilialini.cgi?acc;AB1;[clients],a=1");
    QTest::newRow("branch: key path") << QByteArray("addfilialini.cgi?acc;%2E%2E%2Fm;[clients],a=1");
    QTest::newRow("branch: line break") << QByteArray("addfilialini.cgi?acc;AB12C;[clients]%0D%0Aa=1");
    QTest::newRow("branch: one separator") << QByteArray("addfilialini.cgi?acc;AB12C");

    QTest::newRow("list: unknown account") << QByteArray("readmess.cgi?K9999");

    QTest::newRow("message: unknown account") << QByteArray("addmess.cgi?K9999;2024_8_5_9:7_MAIN_0_;x");
    QTest::newRow("message: one separator") << QByteArray("addmess.cgi?K4711;2024_8_5_9:7_MAIN_0_");
    QTest::newRow("message: slash") << QByteArray("addmess.cgi?K4711;..%2F..%2Fmain;x");
    QTest::newRow("message: backslash") << QByteArray("addmess.cgi?K4711;a%5Cb;x");
    QTest::newRow("message: ..") << QByteArray("addmess.cgi?K4711;a..b;x");
    QTest::newRow("message: NUL") << QByteArray("addmess.cgi?K4711;a%00b;x");
    QTest::newRow("message: control byte") << QByteArray("addmess.cgi?K4711;a%1Bb;x");
    QTest::newRow("message: line break") << QByteArray("addmess.cgi?K4711;a%0Ab;x");
    QTest::newRow("message: dot file") << QByteArray("addmess.cgi?K4711;.hidden;x");
    QTest::newRow("message: empty name") << QByteArray("addmess.cgi?K4711;;x");
    QTest::newRow("message: markup") << QByteArray("addmess.cgi?K4711;a%3Cbr%3Eb;x");
    QTest::newRow("message: >") << QByteArray("addmess.cgi?K4711;a>b;x");
    QTest::newRow("remove: markup") << QByteArray("delmess.cgi?acc;a%3Cbr%3E");
    // Message names of 201 bytes are refused.
    QTest::newRow("message: 201 bytes") << "addmess.cgi?K4711;" + QByteArray(201, 'n') + ";x";

    QTest::newRow("remove: unknown folder") << QByteArray("delmess.cgi?nofolder;2024_8_5_9:7_MAIN_0_");
    QTest::newRow("remove: path out of mess") << QByteArray("delmess.cgi?acc;..%2Fmain");
    QTest::newRow("remove: into other account") << QByteArray("delmess.cgi?acc;..%2F..%2Fother%2Fmain");
    QTest::newRow("remove: NUL") << QByteArray("delmess.cgi?acc;2024_8_5_9:7_MAIN_0_%00");
    QTest::newRow("remove: no separator") << QByteArray("delmess.cgi?acc");
}

void TestDataServer::rejectedInput() {
    QFETCH(QByteArray, request);
    Setup s;
    const QByteArray line = recordLine("12-34");
    // Plants one file of each kind the scripts write, so a refused request that wrote anything
    // changes the snapshot.
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/flics.ini"),
                       "12345---Neustadt---AB12C---01.02.2020\r\n");
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/main.ini"), "49-,50-,51-,,,001,");
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/xAB12C.ini"), "[clients],a=0");
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini"), line + "\r\n");
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/timestamp/AB12C.ini"), "01.01.2024%2000:00:00");
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/mess/2024_8_5_9:7_MAIN_0_.ini"), "alt");
    s.server.writeFile(QStringLiteral("korvalo/DATA/acc/mess/a.ini"), "a");
    s.server.writeFile(QStringLiteral("korvalo/DATA/other/main.ini"), "52-,,,,,,");
    const auto before = snapshot(s.server.root());

    const HttpReply reply = s.script(request);
    // Every refused request answers with plain text starting with "ERROR".
    QVERIFY2(reply.body.startsWith("ERROR"), reply.body.constData());
    QVERIFY(reply.contentType.startsWith("text/plain"));
    // The tree, byte for byte, must equal the snapshot taken before the request.
    QCOMPARE(snapshot(s.server.root()), before);
}

void TestDataServer::concurrentWritersLoseNothing() {
    Setup s;
    QVERIFY2(s.server.isRunning(), qPrintable(s.server.errorString()));
    // 8 writers × 500 lines = 4000 appends to the same branch file at once.
    constexpr int kWriters = 8;
    constexpr int kLinesEach = 500;
    const QByteArray url = s.server.url(kScripts + "addclientF.cgi?K4711;AB12C;");

    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (int w = 1; w <= kWriters; ++w) {
        // Each thread has its own HttpClient and gives each line the unique index "w-n".
        writers.emplace_back([&, w] {
            HttpClient client;
            for (int n = 0; n < kLinesEach; ++n) {
                const QByteArray index = QByteArray::number(w) + "-" + QByteArray::number(n);
                // Replies other than "OK" are counted in an atomic and checked once all threads
                // are joined.
                if (client.get(url + recordLine(index, "49-50-51-52-53-54-55-56")).body != "OK")
                    ++failures;
            }
        });
    }
    for (std::thread& t : writers)
        t.join();
    QCOMPARE(failures.load(), 0);

    const QByteArray content = s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini"));
    // Splitting on LF leaves one empty element after the final CR LF, which is taken off next.
    QList<QByteArray> lines = content.split('\n');
    QVERIFY(lines.takeLast().isEmpty()); // the last line ends in CR LF too
    QCOMPARE(lines.size(), kWriters * kLinesEach);
    QSet<QByteArray> seen;
    // Writers are numbered 1 to 8, so the list has kWriters + 1 slots and slot 0 stays unused.
    QList<int> nextOfWriter(kWriters + 1, 0);
    for (QByteArray line : lines) {
        QVERIFY(line.endsWith('\r'));
        line.chop(1);
        const QByteArray index = line.left(line.indexOf("---"));
        QCOMPARE(line, recordLine(index, "49-50-51-52-53-54-55-56")); // whole, not torn
        // Each index may appear only once: no append was stored twice.
        QVERIFY2(!seen.contains(index), index.constData());
        seen.insert(index);
        // Each writer's lines keep the order in which it sent them.
        const QList<QByteArray> parts = index.split('-');
        const int writer = parts.at(0).toInt();
        // The n of each writer's lines must run 0, 1, 2 … in file order.
        QCOMPARE(parts.at(1).toInt(), nextOfWriter[writer]++);
    }
    // 4000 distinct indices: no append was lost.
    QCOMPARE(seen.size(), kWriters * kLinesEach);
}

// A delete copies the file as it was when it began: appends that arrive meanwhile
// wait for it and follow the copy, none is lost and none comes back.
void TestDataServer::deletesLoseNoAppendMadeMeanwhile() {
    Setup s;
    QVERIFY2(s.server.isRunning(), qPrintable(s.server.errorString()));
    // 40 lines with the codes 9-0 to 9-39 are deleted while 4 writers append 100 lines each.
    constexpr int kDeleted = 40;
    constexpr int kWriters = 4;
    constexpr int kLinesEach = 100;
    // Large enough (4 MB) that every delete takes a while.
    QByteArray before;
    // Each of these lines has fifteen fields of 100000 '7's, about 1.5 MB per line.
    for (int n = 0; n < kDeleted; ++n)
        before += recordLine("9-" + QByteArray::number(n), QByteArray(100000, '7')) + "\r\n";
    QVERIFY(s.server.writeFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini"), before));

    std::atomic<int> failures{0};
    std::vector<std::thread> clients;
    // One client deletes the codes in order, each request after the reply to the one before.
    clients.emplace_back([&] {
        HttpClient client;
        for (int n = 0; n < kDeleted; ++n) {
            const QByteArray query = "delclientF.cgi?K4711---AB12C---9-" + QByteArray::number(n);
            if (client.get(s.server.url(kScripts + query)).body != "ok")
                ++failures;
        }
    });
    // Writers use the default filler, so their lines differ from the deleted ones.
    for (int w = 1; w <= kWriters; ++w) {
        clients.emplace_back([&, w] {
            HttpClient client;
            for (int n = 0; n < kLinesEach; ++n) {
                const QByteArray line = recordLine(QByteArray::number(w) + "-" + QByteArray::number(n));
                if (client.get(s.server.url(kScripts + "addclientF.cgi?K4711;AB12C;" + line)).body != "OK")
                    ++failures;
            }
        });
    }
    for (std::thread& t : clients)
        t.join();
    QCOMPARE(failures.load(), 0);

    QList<QByteArray> lines =
        s.server.readFile(QStringLiteral("korvalo/DATA/acc/data/AB12C.ini")).split('\n');
    QVERIFY(lines.takeLast().isEmpty());
    QSet<QByteArray> seen;
    for (const QByteArray& line : lines) {
        const QByteArray index = line.left(line.indexOf("---"));
        // Every remaining line must be a whole appended line; a deleted line that came back would
        // fail here, since its filler differs.
        QCOMPARE(line, recordLine(index) + "\r");
        seen.insert(index);
    }
    // 400 lines, all distinct: every append kept and every deleted line gone.
    QCOMPARE(lines.size(), kWriters * kLinesEach);
    QCOMPARE(seen.size(), kWriters * kLinesEach);
}

void TestDataServer::accessLogOmitsQuery() {
    Setup s;
    // The query holds a password that must not reach the log.
    QCOMPARE(s.script("mainini.cgi?acc;GEHEIM-PASSWORT,,,,,,").body, QByteArray("OK"));
    QCOMPARE(s.script("showflics.cgi?K4711").status, 200);
    QCOMPARE(s.get("korvalo/DATA/acc/main.ini?GEHEIM2").status, 200);
    // An escaped LF in the path, which must not start a new line in the log.
    QCOMPARE(s.get("korvalo/none%0Ainjected.ini").status, 404);

    // The log line of the last request; the number after the status is left open.
    const QByteArray expectedLast = "GET /korvalo/none%0Ainjected.ini 404 ";
    // The log is the server process's output, so the test waits up to 5 s for the last request's
    // line to appear.
    QTRY_VERIFY_WITH_TIMEOUT(s.server.log().contains(expectedLast), 5000);
    const QByteArray log = s.server.log();
    // A log line has the method, the path without its query, the status and a number; here it is 2
    // for the body "OK" and 0 for the empty branch list.
    QVERIFY(log.contains("\nGET /korvalo/DATA/mainini.cgi 200 2\n"));
    QVERIFY(log.contains("\nGET /korvalo/DATA/showflics.cgi 200 0\n"));
    QVERIFY(log.contains("\nGET /korvalo/DATA/acc/main.ini 200 "));
    QVERIFY(!log.contains("GEHEIM"));
    QVERIFY(!log.contains("K4711"));
    // No query appears anywhere in the log.
    QVERIFY(!log.contains('?'));
    // %0A stays escaped in the path, so no log line starts with "injected".
    QVERIFY(!log.contains("\ninjected"));
}

QTEST_GUILESS_MAIN(TestDataServer)
#include "tst_dataserver.moc"
