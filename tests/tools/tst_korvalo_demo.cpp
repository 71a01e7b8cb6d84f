// korvalo_demo run as a process: reproducible output, records the console can read,
// every block kind, the file formats of the storage root, and its care not to
// overwrite what is there.

#include "core/clock.h"
#include "core/cp1252.h"
#include "io/account_config.h"
#include "io/local_folders.h"
#include "io/profile_store.h"
#include "records/codec.h"
#include "testkit/http_get.h"
#include "testkit/server_fixture.h"
#include "tests/tools/program_runner.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;
using test::runProgram;

namespace {

// The generation options below fix the seed, branch count, guest count and today's date, so every
// run with them should give the same bytes; sameSeedGivesTheSameBytes relies on the seed value
// being at index 1.
const QString kDemo = QStringLiteral("korvalo_demo");
const QString kData = QStringLiteral("korvalo/DATA/demo/");
const QDate kToday(2026, 3, 15);
const QStringList kOptions = {u"--seed"_qs,   u"99"_qs,  u"--branches"_qs, u"9"_qs,
                              u"--guests"_qs, u"900"_qs, u"--today"_qs,    u"15.03.2026"_qs};

using Tree = QMap<QString, QByteArray>;

// Maps each file under root, hidden ones included, from its path relative to root to its bytes, so
// two generated trees can be compared file by file; a file that cannot be opened is left out of
// the map.
Tree readTree(const QString& root) {
    Tree tree;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            tree.insert(QDir(root).relativeFilePath(path), f.readAll());
    }
    return tree;
}

// Splits on '\n', drops a trailing '\r' and skips empty lines, then decodes each line from CP1252;
// for example "a\r\n\r\nb" gives ["a", "b"].
QStringList textLines(const QByteArray& bytes) {
    QStringList out;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (!line.isEmpty())
            out.append(fromCp1252(line));
    }
    return out;
}

struct Branch {
    QString postcode, name, key;
    QDate since;
};

// Each line of a branch list must split on "---" into postcode, name, key and start date; a line
// with any other field count is skipped rather than failing.
QList<Branch> branchesOf(const QByteArray& list) {
    QList<Branch> out;
    for (const QString& line : textLines(list)) {
        const QStringList f = line.split(u"---"_qs);
        if (f.size() == 4)
            out.append({f[0], f[1], f[2], parseDate(f[3])});
    }
    return out;
}

} // namespace

class TstKorvaloDemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sameSeedGivesTheSameBytes();
    void everyRecordDecodes();
    void accountFiles();
    void admissionLogs();
    void messages();
    void refusesToOverwrite();
    void pictures();
    void servedByTheDataServer();
    void updateKeysAndAccount();
    void portal();

private:
    QTemporaryDir m_dir;
    Tree m_tree;
    QList<Branch> m_branches;
    QMap<QString, QList<GuestRecord>> m_guests; // list lines split into fields, by branch key
};

// Generates the tree once into folder a and fills m_tree, m_branches and m_guests, which most of
// the later slots read; if a check here fails, the other slots are not run.
void TstKorvaloDemo::initTestCase() {
    QVERIFY(m_dir.isValid());
    const test::ProgramResult run =
        runProgram(kDemo, QStringList{u"--root"_qs, m_dir.filePath(u"a"_qs)} + kOptions);
    QVERIFY2(run.finished && run.exitCode == 0, run.err.constData());
    // The program's standard output must report the 900 records and name the account id K4711.
    QVERIFY2(run.out.contains("900 Datensätze") && run.out.contains("K4711"), run.out.constData());
    m_tree = readTree(m_dir.filePath(u"a"_qs));
    m_branches = branchesOf(m_tree.value(kData + u"flics.ini"_qs));
    QCOMPARE(m_branches.size(), 9);

    // The key digit comes from the account id and is needed to decode every record line of the
    // account.
    const int digit = accountKeyDigit(u"K4711");
    for (const Branch& b : m_branches) {
        const QString file = kData + u"data/"_qs + b.key + u".ini"_qs;
        QVERIFY2(m_tree.contains(file), qPrintable(file));
        QList<GuestRecord>& guests = m_guests[b.key];
        for (const QString& line : textLines(m_tree.value(file))) {
            // Every non-empty line of every branch data file must decode; the failure message
            // shows the file and the first 60 characters of the line.
            const std::optional<DecodedGuest> listLine = Decode_RecordLine(line, digit);
            QVERIFY2(listLine, qPrintable(file + u": "_qs + line.left(60)));
            guests.append(listLine->record());
        }
    }
}

// A second run with identical options into folder b must give the same file names and identical
// bytes in each file.
void TstKorvaloDemo::sameSeedGivesTheSameBytes() {
    const test::ProgramResult again =
        runProgram(kDemo, QStringList{u"--root"_qs, m_dir.filePath(u"b"_qs)} + kOptions);
    QCOMPARE(again.exitCode, 0);
    const Tree second = readTree(m_dir.filePath(u"b"_qs));
    QCOMPARE(second.keys(), m_tree.keys());
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it)
        QVERIFY2(second.value(it.key()) == it.value(), qPrintable(it.key()));

    // Only the seed changes, from 99 to 100, so any difference in tree c comes from the seed
    // alone.
    QStringList otherSeed = kOptions;
    otherSeed[1] = u"100"_qs;
    QCOMPARE(runProgram(kDemo, QStringList{u"--root"_qs, m_dir.filePath(u"c"_qs)} + otherSeed).exitCode, 0);
    QVERIFY(readTree(m_dir.filePath(u"c"_qs)) != m_tree);
}

// Walks every decoded guest of every branch and counts the kinds of block and the rare cases the
// generator must produce; index numbers must be unique within a branch, not across branches.
void TstKorvaloDemo::everyRecordDecodes() {
    int records = 0;
    std::array<int, 6> kinds{};
    int inForce = 0, expired = 0;
    bool endsToday = false, endedYesterday = false, internal = false, oneLetterHouse = false,
         tokenLetters = false, twoLines = false;
    for (const Branch& b : m_branches) {
        QSet<QString> indexes;
        for (GuestRecord g : m_guests.value(b.key)) {
            QVERIFY(!indexes.contains(g[FieldIndex]));
            indexes.insert(g[FieldIndex]);
            Unescape_Fields(g); // as the editor shows the guest
            ++records;
            const QString all = QStringList(g.begin(), g.end()).join(u'|');
            QVERIFY2(!all.contains(u'?'), qPrintable(all)); // nothing the codec cannot store
            QVERIFY2(g[FieldFamilyName].size() >= 2 && g[FieldFirstNames].size() >= 2, qPrintable(all));

            // The status field reads date;branch key;kind and may have a fourth part holding the
            // end date, or "-" when there is none; any kind other than 0 must have the fourth
            // part.
            const QStringList status = g[FieldStatus].split(u';');
            QVERIFY2(status.size() == 3 || status.size() == 4, qPrintable(g[FieldStatus]));
            const QDate registered = parseDate(status[0]);
            QVERIFY(registered.isValid() && registered >= b.since && registered < kToday);
            QCOMPARE(status[1], b.key);
            const int kind = status[2].toInt();
            QVERIFY(kind >= 0 && kind <= 5);
            ++kinds[size_t(kind)];
            if (kind != 0) {
                QCOMPARE(status.size(), 4);
                const QDate end = parseDate(status[3]);
                QVERIFY(status[3] == u"-"_qs || end.isValid());
                (end.isValid() && kToday > end ? expired : inForce)++;
                endsToday = endsToday || (kind == 5 && end == kToday);
                endedYesterday = endedYesterday || (kind == 5 && end == kToday.addDays(-1));
            }
            // A kind 5 block with an end date must carry exactly the fixed reason text followed by
            // that end date; every other reason must hold no space.
            if (kind == 5 && status[3] != u"-"_qs)
                QCOMPARE(g[FieldBlockReason],
                         u"Spielpause123-123selbst123ausgesprochen123-123bis123"_qs + status[3]);
            else
                QVERIFY2(!g[FieldBlockReason].contains(u' '), qPrintable(g[FieldBlockReason]));

            const QDate birth = parseDate(g[FieldBirthDate]);
            // An INTERN entry has INTERN as birth name and a birth date equal to its registration
            // date; any other guest with a full birth date must be at least 18 at registration,
            // and a guest with only a year must show four digits after 1910.
            if (g[FieldBirthplace] == u"INTERN"_qs) {
                internal = true;
                QCOMPARE(g[FieldBirthName], u"INTERN"_qs);
                QCOMPARE(birth, registered);
            } else if (birth.isValid()) {
                QVERIFY2(birth.addYears(18) <= registered, qPrintable(all)); // no guest under 18
            } else {
                QVERIFY2(g[FieldBirthDate].size() == 4 && g[FieldBirthDate].toInt() > 1910, qPrintable(all));
            }
            // These flags require at least one house number "7xy", one phone field holding a line
            // break and one letter from the listed set somewhere in a record.
            oneLetterHouse = oneLetterHouse || g[FieldHouseNumber] == u"7xy"_qs;
            twoLines = twoLines || g[FieldPhone].contains(u"\r\n"_qs);
            for (QChar c : QStringLiteral("şłğıśčəőž"))
                tokenLetters = tokenLetters || all.contains(c);
        }
    }
    // The total must equal the --guests option, and each of the six kinds 0 to 5 must appear at
    // least once.
    QCOMPARE(records, 900);
    for (int k = 0; k < 6; ++k)
        QVERIFY2(kinds[size_t(k)] > 0, qPrintable(u"no block kind "_qs + QString::number(k)));
    QVERIFY(inForce > 0 && expired > 0);
    QVERIFY(endsToday && endedYesterday && internal && oneLetterHouse && tokenLetters && twoLines);
}

// The account list and the update manifest are checked byte for byte, line endings included; the
// field map must hold the LOG and SPERRE sections.
void TstKorvaloDemo::accountFiles() {
    QCOMPARE(m_tree.value(u"accounts.ini"_qs), QByteArray("K4711---demo\r\n"));
    QCOMPARE(m_tree.value(u"korvalo/update/main_n.ini"_qs), QByteArray("M421UP"));
    const QByteArray map = m_tree.value(u"korvalo/oasis2.ini"_qs);
    QVERIFY(map.contains("[LOG]\r\n") && map.contains("[SPERRE]\r\nBN="));

    // Seven fields, no password and no global OASIS login, but the portal address.
    const QStringList main = fromCp1252(m_tree.value(kData + u"main.ini"_qs)).split(u',');
    QCOMPARE(main.size(), 7);
    for (int i : {0, 1, 2, 4, 6})
        QVERIFY(main[i].isEmpty());
    QVERIFY(main[3].startsWith(u"https://"_qs));

    const QByteArray rawList = m_tree.value(kData + u"flics.ini"_qs);
    // The branch list ends with CRLF and stores spaces as %20, never as a plain space.
    QVERIFY(rawList.endsWith("\r\n") && !rawList.contains(' ') && rawList.contains("%20"));
    const QList<Branch> idBranches = branchesOf(m_tree.value(kData + u"flicsID.ini"_qs));
    QVERIFY(!idBranches.isEmpty());
    QSet<QString> keys;
    int withoutSettings = 0;
    // Branches from flics.ini and flicsID.ini are checked together, so a key is refused even when
    // the same key stands once in each list.
    for (const Branch& b : m_branches + idBranches) {
        QVERIFY(QRegularExpression(u"^[0-9]{5}$"_qs).match(b.postcode).hasMatch());
        QVERIFY(QRegularExpression(u"^[A-Z0-9]{5}$"_qs).match(b.key).hasMatch());
        QVERIFY(b.since.isValid() && b.since < kToday);
        QVERIFY(!keys.contains(b.key));
        keys.insert(b.key);
        // The settings file of a branch is named x<key>.ini; a branch without one is counted and
        // skipped.
        const QByteArray settings = m_tree.value(kData + u"x"_qs + b.key + u".ini"_qs);
        if (settings.isEmpty()) {
            ++withoutSettings;
            continue;
        }
        // One line, as the server stores what the console uploads; no password set.
        QVERIFY2(settings.startsWith("[clients],") && !settings.contains('\r') && !settings.contains('\n'),
                 settings.constData());
        // The password entry is empty, whether it stands in the middle or at the end of the line.
        QVERIFY(settings.contains(",pass=,") || settings.endsWith(",pass="));
        QVERIFY(settings.contains(",OASISpwd=,"));
    }
    QCOMPARE(withoutSettings, 1); // the branch added last week

    for (const Branch& b : m_branches) {
        // Each timestamp stores a date and time with %20 for the space; it must parse after the
        // replacement and fall before kToday.
        const QByteArray stamp = m_tree.value(kData + u"timestamp/"_qs + b.key + u".ini"_qs);
        const QDateTime changed = parseDateTime(fromCp1252(stamp).replace(u"%20"_qs, u" "_qs));
        QVERIFY2(stamp.contains("%20") && changed.isValid() && changed.date() < kToday, stamp.constData());
    }
    // Branch index 7 is the one without guests; admissionLogs expects no log months for it either.
    QVERIFY(m_guests.value(m_branches[7].key).isEmpty()); // no guests yet
}

void TstKorvaloDemo::admissionLogs() {
    // Log file names read year_month_key.ini with the month not zero-padded (1 to 12); each line
    // reads index_dd.MM.yyyy_hh:mm:ss_result, where the result is 1 for admitted and 0 for
    // refused, as in 123_03.02.2026_14:05:11_1.
    const QRegularExpression name(u"^korvalo/DATA/demo/log/(\\d{4})_([1-9]|1[0-2])_([A-Z0-9]{5})\\.ini$"_qs);
    const QRegularExpression line(u"^([^_]+)_(\\d\\d\\.\\d\\d\\.\\d{4})_(\\d\\d):\\d\\d:\\d\\d_([01])$"_qs);
    // From February 2025 up to March 2026 inclusive there are fourteen month files, which is the
    // count expected for the older branches.
    const QDate firstMonth(2025, 2, 1);
    QMap<QString, int> monthsOf;
    int refusedBlocked = 0, returning = 0, weekend = 0, monday = 0;
    QSet<QString> allGuests;
    // Every index of every branch, so that a log line naming a guest of another branch can still
    // be checked against a real guest.
    for (const QList<GuestRecord>& guests : std::as_const(m_guests)) {
        for (const GuestRecord& g : guests)
            allGuests.insert(g[FieldIndex]);
    }
    QSet<QString> monthsWithVisitors; // file names holding guests of another branch
    QSet<QString> visitors;
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it) {
        if (!it.key().contains(u"/log/"_qs))
            continue;
        const auto m = name.match(it.key());
        QVERIFY2(m.hasMatch(), qPrintable(it.key()));
        const QDate month(m.captured(1).toInt(), m.captured(2).toInt(), 1);
        QVERIFY(month >= firstMonth && month <= kToday);
        const QString key = m.captured(3);
        QVERIFY(m_guests.contains(key));
        ++monthsOf[key];
        QMap<QString, QString> statusOf;
        for (const GuestRecord& g : m_guests.value(key))
            statusOf.insert(g[FieldIndex], g[FieldStatus]);

        QVERIFY(!it.value().contains("HTML"));
        QMap<QString, int> admitted;
        for (const QString& text : textLines(it.value())) {
            const auto l = line.match(text);
            QVERIFY2(l.hasMatch(), qPrintable(text));
            if (!statusOf.contains(l.captured(1))) { // a guest of another branch
                QVERIFY2(allGuests.contains(l.captured(1)), qPrintable(text));
                monthsWithVisitors.insert(it.key());
                visitors.insert(l.captured(1));
            }
            const QDate day = parseDate(l.captured(2));
            QVERIFY(day.year() == month.year() && day.month() == month.month() && day < kToday);
            const int hour = l.captured(3).toInt();
            // Hours 2 to 5 must never appear; hours 1 and 6 are allowed.
            QVERIFY2(hour < 2 || hour > 5, qPrintable(text)); // closed at night
            // A refusal is counted as refused blocked when the guest's status kind is not 0; a
            // guest of another branch has no status here, so its refusal counts too.
            if (l.captured(4) == u"0"_qs && statusOf.value(l.captured(1)).section(u';', 2, 2) != u"0"_qs)
                ++refusedBlocked;
            // admitted starts anew for each file, so a guest counts as returning once per month
            // file, at the second admission in that file.
            if (l.captured(4) == u"1"_qs && ++admitted[l.captured(1)] == 2)
                ++returning;
            // Qt's dayOfWeek gives 6 for Saturday and 1 for Monday.
            weekend += day.dayOfWeek() == 6 ? 1 : 0;
            monday += day.dayOfWeek() == 1 ? 1 : 0;
        }
    }
    // Fourteen months for every hall that is older than that, fewer for the new one.
    for (int i = 0; i < m_branches.size(); ++i) {
        const Branch& b = m_branches[i];
        // A branch older than firstMonth must have 14 log months, branch index 7 none, and any
        // other branch between 1 and 13.
        const int expected = b.since < firstMonth ? 14 : (i == 7 ? 0 : -1);
        if (expected >= 0)
            QCOMPARE(monthsOf.value(b.key), expected);
        else
            QVERIFY(monthsOf.value(b.key) > 0 && monthsOf.value(b.key) < 14);
    }
    QVERIFY(refusedBlocked > 0);
    QVERIFY(returning > 100);
    // One month of the first hall: two guests of another hall, who came back.
    QCOMPARE(monthsWithVisitors.size(), 1);
    // The one file holding guests of other branches belongs to February 2026.
    QVERIFY(monthsWithVisitors.cbegin()->startsWith(kData + u"log/2026_2_"_qs));
    QCOMPARE(visitors.size(), 2);
    QVERIFY(weekend > monday);
}

void TstKorvaloDemo::messages() {
    int toMain = 0, toBranches = 0;
    QSet<QString> keys;
    for (const Branch& b : m_branches)
        keys.insert(b.key);
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it) {
        if (!it.key().startsWith(kData + u"mess/"_qs))
            continue;
        QVERIFY(it.key().endsWith(u".ini"_qs));
        // Skips the account folder and "mess/" (5 characters) and drops ".ini"; the name splits on
        // '_' into year, month, day, hour:minute without leading zeros and two more fields, as in
        // 2026_3_14_9:5_MAIN_0.
        const QString messageName = it.key().mid(kData.size() + 5).chopped(4);
        const QStringList f = messageName.split(u'_');
        QVERIFY2(f.size() >= 6, qPrintable(messageName));
        QVERIFY(QDate(f[0].toInt(), f[1].toInt(), f[2].toInt()) < kToday);
        QVERIFY(QRegularExpression(u"^([0-9]|1[0-9]|2[0-3]):([0-9]|[1-5][0-9])$"_qs).match(f[3]).hasMatch());
        // A message to the main office has MAIN and 0 in fields 4 and 5; any other message must
        // name a known branch key in field 5 and hold no space in field 4.
        if (messageName.contains(u"MAIN"_qs)) {
            QCOMPARE(f[4], u"MAIN"_qs);
            QCOMPARE(f[5], u"0"_qs);
            ++toMain;
        } else {
            QVERIFY2(keys.contains(f[5]) && !f[4].contains(u' '), qPrintable(messageName));
            ++toBranches;
        }
        const QByteArray body = it.value();
        // A message body is a single non-empty line with no spaces, made of ASCII bytes only.
        QVERIFY(!body.isEmpty() && !body.contains(' ') && !body.contains('\r') && !body.contains('\n'));
        for (char c : body)
            QVERIFY2(uchar(c) < 128, body.constData()); // umlauts spelled out as the console sends them
    }
    QVERIFY(toMain >= 3 && toBranches >= 2);
}

// Running into the existing folder a with other options must exit with 1, name the "nicht leer"
// reason and --force on standard error, and leave every file byte for byte as it was.
void TstKorvaloDemo::refusesToOverwrite() {
    const QString root = m_dir.filePath(u"a"_qs);
    const test::ProgramResult refused =
        runProgram(kDemo, {u"--root"_qs, root, u"--seed"_qs, u"5"_qs, u"--guests"_qs, u"50"_qs});
    QVERIFY(refused.finished);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(QString::fromUtf8(refused.err).contains(u"nicht leer"_qs), refused.err.constData());
    QVERIFY(refused.err.contains("--force"));
    QVERIFY(readTree(root) == m_tree);

    // With --force the demo account is replaced; other accounts stay.
    const QString shared = m_dir.filePath(u"shared"_qs);
    QVERIFY(QDir().mkpath(shared + u"/korvalo/DATA/demo/data"_qs));
    QVERIFY(QDir().mkpath(shared + u"/korvalo/DATA/other"_qs));
    auto write = [&](const QString& rel, const QByteArray& bytes) {
        QFile f(shared + u'/' + rel);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    // The account list holds another account before the demo one, so the check afterwards shows
    // --force keeps other entries and their order.
    QVERIFY(write(u"accounts.ini"_qs, "X1---other\r\nK4711---demo\r\n"));
    QVERIFY(write(u"korvalo/DATA/demo/data/ZZZZZ.ini"_qs, "old"));
    QVERIFY(write(u"korvalo/DATA/other/keep.ini"_qs, "keep"));
    const test::ProgramResult forced = runProgram(
        kDemo, {u"--root"_qs, shared, u"--guests"_qs, u"50"_qs, u"--branches"_qs, u"2"_qs, u"--force"_qs});
    QVERIFY2(forced.exitCode == 0, forced.err.constData());
    const Tree after = readTree(shared);
    // The account list is unchanged, the stale demo data file is gone, the other account's file is
    // kept, and the branch list holds the two new branches.
    QCOMPARE(after.value(u"accounts.ini"_qs), QByteArray("X1---other\r\nK4711---demo\r\n"));
    QVERIFY(!after.contains(u"korvalo/DATA/demo/data/ZZZZZ.ini"_qs));
    QCOMPARE(after.value(u"korvalo/DATA/other/keep.ini"_qs), QByteArray("keep"));
    QCOMPARE(branchesOf(after.value(kData + u"flics.ini"_qs)).size(), 2);
}

// Collects the unescaped index of every guest of a fresh two-branch run, then checks that every
// picture file belongs to one of them.
void TstKorvaloDemo::pictures() {
    const QString root = m_dir.filePath(u"p"_qs);
    const QString pictures = m_dir.filePath(u"pictures"_qs);
    const test::ProgramResult run = runProgram(kDemo, {u"--root"_qs, root, u"--branches"_qs, u"2"_qs,
                                                       u"--guests"_qs, u"90"_qs, u"--pictures"_qs, pictures});
    QVERIFY2(run.exitCode == 0, run.err.constData());

    QSet<QString> indexes;
    const int digit = accountKeyDigit(u"K4711");
    for (const Branch& b : branchesOf(readTree(root).value(kData + u"flics.ini"_qs))) {
        QFile data(root + u'/' + kData + u"data/"_qs + b.key + u".ini"_qs);
        QVERIFY(data.open(QIODevice::ReadOnly));
        for (const QString& line : textLines(data.readAll())) {
            GuestRecord g = Decode_RecordLine(line, digit)->record();
            Unescape_Fields(g); // pictures go by the index number the loaded guest shows
            indexes.insert(g[FieldIndex]);
        }
    }
    const Tree files = readTree(pictures);
    int plain = 0, idCard = 0;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY2(it.value().startsWith("\xFF\xD8\xFF"), qPrintable(it.key())); // JPEG
        const bool viz = it.key().endsWith(u"VIZ.jpg"_qs);
        QVERIFY(it.key().endsWith(u".jpg"_qs));
        // Removes "VIZ.jpg" (7 characters) or ".jpg" (4 characters) to get the index; an identity
        // card picture also requires the plain picture of the same guest.
        const QString index = it.key().chopped(viz ? 7 : 4);
        QVERIFY2(indexes.contains(index), qPrintable(it.key()));
        (viz ? idCard : plain)++;
        if (viz)
            QVERIFY(files.contains(index + u".jpg"_qs));
    }
    // About a third of the 90 guests, that is near 30, must have a plain picture; the range 15 to
    // 45 allows for the random choice.
    QVERIFY2(plain >= 15 && plain <= 45, qPrintable(QString::number(plain))); // about a third
    QVERIFY(idCard > 0);
}

void TstKorvaloDemo::servedByTheDataServer() {
    // The fixture is created without starting, so the demo fills its root first and the server
    // then starts on the finished tree.
    test::ServerFixture server(test::ServerFixture::StartMode::DontStart);
    const test::ProgramResult run = runProgram(kDemo, QStringList{u"--root"_qs, server.root()} + kOptions);
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(server.start(), qPrintable(server.errorString()));

    // The list script must return the branch list file unchanged, and the data and manifest files
    // are served as stored.
    const test::HttpReply list = test::httpGet(server.url("korvalo/DATA/showflics.cgi?K4711"));
    QCOMPARE(list.status, 200);
    QCOMPARE(list.body, m_tree.value(kData + u"flics.ini"_qs));
    const QString key = m_branches.first().key;
    const test::HttpReply data =
        test::httpGet(server.url("korvalo/DATA/demo/data/" + key.toLatin1() + ".ini"));
    QCOMPARE(data.body, m_tree.value(kData + u"data/"_qs + key + u".ini"_qs));
    const test::HttpReply manifest = test::httpGet(server.url("korvalo/update/main_n.ini"));
    QCOMPARE(manifest.body, QByteArray("M421UP"));
    const test::HttpReply listing = test::httpGet(server.url("korvalo/DATA/readmess.cgi?K4711"));
    int messages = 0;
    for (auto it = m_tree.cbegin(); it != m_tree.cend(); ++it)
        messages += it.key().startsWith(kData + u"mess/"_qs) ? 1 : 0;
    // The message listing must hold one "<br>" for each message file the demo wrote.
    QCOMPARE(int(listing.body.count("<br>")), messages);
}

// The demo's update key pair lies outside the served tree; account.ini of the
// console gets the demo account and the public key; a second run keeps the pair.
void TstKorvaloDemo::updateKeysAndAccount() {
    const QString root = m_dir.filePath(u"k/root"_qs);
    const QString keys = m_dir.filePath(u"k/keys"_qs);
    const QString home = m_dir.filePath(u"k/home"_qs);
    test::ProgramResult run = runProgram(kDemo, {u"--root"_qs, root, u"--guests"_qs, u"10"_qs,
                                                 u"--branches"_qs, u"1"_qs, u"--keys"_qs, keys, u"--home"_qs,
                                                 home, u"--base"_qs, u"http://127.0.0.1:9999"_qs});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const auto read = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray publicKey = read(keys + u"/update.pub"_qs).trimmed();
    // The public key is 64 characters after trimming, and the private key file sits beside it in
    // the keys folder, outside the served root.
    QCOMPARE(publicKey.size(), 64);
    QVERIFY(QFileInfo::exists(keys + u"/update.key"_qs));
    const LocalFolders folders(home);
    QCOMPARE(ProfileStore::Read_Profile(folders.accountIni(), u"update"_qs, u"key"_qs, {}).toLatin1(),
             publicKey);
    const AccountConfig account = AccountConfig::load(folders);
    QCOMPARE(account.base, u"http://127.0.0.1:9999/"_qs);
    QCOMPARE(account.id, u"K4711"_qs);
    QCOMPARE(account.folder, u"demo"_qs);

    // Only the console's side, again: the pair stays.
    run = runProgram(kDemo, {u"--keys"_qs, keys, u"--home"_qs, home});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QCOMPARE(read(keys + u"/update.pub"_qs).trimmed(), publicKey);
    QCOMPARE(AccountConfig::load(folders).base, u"http://127.0.0.1:8470/"_qs);

    // Keys inside the served tree are refused.
    run = runProgram(kDemo,
                     {u"--root"_qs, m_dir.filePath(u"k2"_qs), u"--keys"_qs, m_dir.filePath(u"k2/keys"_qs)});
    // Keys inside the root give exit code 2, and not even the root folder is created.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(!QFileInfo::exists(m_dir.filePath(u"k2"_qs)));
}

// Runs the private slots in declaration order, so initTestCase fills the shared tree before the
// other slots; the core application it creates also gives runProgram its application folder.
QTEST_GUILESS_MAIN(TstKorvaloDemo)
// --portal: the demo portal's pages and field map, and main.ini pointed at the portal
// of the given server with the demo login; a later run changes the address only.
void TstKorvaloDemo::portal() {
    const QString root = m_dir.filePath(u"p/root"_qs);
    test::ProgramResult run =
        runProgram(kDemo, {u"--root"_qs, root, u"--guests"_qs, u"10"_qs, u"--branches"_qs, u"1"_qs});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    const auto read = [&](const QString& relative) {
        QFile f(root + u"/"_qs + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QString login = u"korvalo/oasisweb/index.html"_qs;
    QVERIFY(read(login).contains("Betriebsst\xc3\xa4ttenkennung")); // written by the generation already

    const auto fields = [&] { return fromCp1252(read(u"korvalo/DATA/demo/main.ini"_qs)).split(u','); };
    // Each --portal run rewrites main.ini for its base; the second base shows that a later run
    // replaces the address and keeps the login fields.
    for (const QString& base : {u"http://127.0.0.1:9999/"_qs, u"http://127.0.0.1:8000/"_qs}) {
        run = runProgram(kDemo, {u"--root"_qs, root, u"--portal"_qs, u"--base"_qs, base});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList main = fields();
        QCOMPARE(main.size(), 7);
        QCOMPARE(main[3], base + login);
        // Fields 4 and 6 are stored encoded and only match after Decode_Setting, while field 5 is
        // plain text.
        QCOMPARE(Decode_Setting(SettingGlobalOasisUser, main[4]), u"DEMO-BST-01"_qs);
        QCOMPARE(main[5], u"001"_qs);
        QCOMPARE(Decode_Setting(SettingGlobalOasisPassword, main[6]), u"demo"_qs);
        for (int i : {0, 1, 2})
            QVERIFY(main[i].isEmpty());
    }
    // The field map names the portal's form, fields, button and block-management element.
    const QByteArray map = read(u"korvalo/oasis2.ini"_qs);
    // The login and start pages are searched together, so each name needs to appear on one of the
    // two.
    const QByteArray page = read(login) + read(u"korvalo/oasisweb/start.html"_qs);
    for (const char* name :
         {"name=\"anmeldung\"", "name=\"betriebsstaettenkennung\"", "name=\"mitarbeiterkennung\"",
          "name=\"passwort\"", "id=\"anmelden\"", "id=\"sperrverwaltung\""})
        QVERIFY2(page.contains(name), name);
    // The field map points F at the login form and BN at the block-management element found on the
    // pages.
    QVERIFY(map.contains("F=anmeldung\r\n") && map.contains("BN=sperrverwaltung\r\n"));
    QVERIFY(read(u"korvalo/oasisweb/sperren.html"_qs).contains("neue Sperre eintragen"));
    QVERIFY(read(u"korvalo/oasisweb/verboten.html"_qs).contains("Forbidden"));

    // --portal without --root exits with 2.
    run = runProgram(kDemo, {u"--portal"_qs});
    QCOMPARE(run.exitCode, 2);
}

#include "tst_korvalo_demo.moc"
