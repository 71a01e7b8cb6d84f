/*
 * Tests ProfileStore's INI reading and writing, and WorkingCopyWriter, which builds a file from
 * parts on its own thread. Every test works in files under one temporary folder held by the test
 * object. put writes raw bytes, the profile calls act on the file, and bytesOf reads the raw bytes
 * back to check line ends, code page and line order. Each data function gives rows that the test
 * of the same name fetches. Files reused between rows are removed or overwritten first.
 */
#include "io/profile_store.h"
#include "io/working_copy_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace korvalo;

// The temporary folder lives as long as the test object, so files from one test can still lie
// there in the next; tests that need a fresh file remove it first.
class TestProfileStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    // Gives an empty array when the file cannot be opened, so a missing file and an empty one
    // compare alike.
    static QByteArray bytesOf(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A file that cannot be opened is recorded as a test failure through QVERIFY; the bytes are
    // written as they are, with no line end added.
    static void put(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void defaults_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        // The same default that defaults() passes to Read_Profile, so a row expecting it asserts
        // that nothing was found.
        const QString picDefault = QStringLiteral("c:\\");
        QTest::newRow("missing file")
            << QByteArray() << QStringLiteral("start") << QStringLiteral("GpicP") << picDefault;
        QTest::newRow("missing section") << QByteArray("[temp]\r\nx=1\r\n") << QStringLiteral("start")
                                         << QStringLiteral("GpicP") << picDefault;
        QTest::newRow("missing key") << QByteArray("[start]\r\nBID=1\r\n") << QStringLiteral("start")
                                     << QStringLiteral("GpicP") << picDefault;
        // A key found only under another section does not count for the section asked.
        QTest::newRow("key in other section")
            << QByteArray("[temp]\r\nGpicP=d:\\\r\n[start]\r\n") << QStringLiteral("start")
            << QStringLiteral("GpicP") << picDefault;
        // Section and key names match without regard to case: [START] and gpicp are found by start
        // and GpicP, and the value comes back as stored.
        QTest::newRow("case of names")
            << QByteArray("[START]\r\ngpicp=d:\\bilder\r\n") << QStringLiteral("start")
            << QStringLiteral("GpicP") << QStringLiteral("d:\\bilder");
        // A line starting with ';' is a comment, so even the key ";GpicP" is not found in it.
        QTest::newRow("comment is no key") << QByteArray("[start]\r\n;GpicP=x\r\n") << QStringLiteral("start")
                                           << QStringLiteral(";GpicP") << picDefault;
        QTest::newRow("LF only") << QByteArray("[start]\nGpicP=e:\\\n") << QStringLiteral("start")
                                 << QStringLiteral("GpicP") << QStringLiteral("e:\\");
        // The length 22 is given because the literal holds a NUL: 9 bytes of "[start]\r\n", 8 of
        // "GpicP=ab", the NUL, "cd" and CR LF; the value read stops at the NUL.
        QTest::newRow("cut at NUL") << QByteArray("[start]\r\nGpicP=ab\0cd\r\n", 22)
                                    << QStringLiteral("start") << QStringLiteral("GpicP")
                                    << QStringLiteral("ab");
        // The bytes 0xFC and 0x80 are read as Windows-1252, giving ü and the euro sign.
        QTest::newRow("windows-1252") << QByteArray("[a]\r\nb=M\xFCller \x80\r\n") << QStringLiteral("a")
                                      << QStringLiteral("b") << QStringLiteral("M\u00FCller \u20AC");
    }
    void defaults() {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString file = path("read.ini");
        // Removed first so that no file from an earlier row is left; for the "missing file" row,
        // empty content then means no file at all.
        QFile::remove(file);
        if (!content.isEmpty())
            put(file, content);
        QCOMPARE(ProfileStore::Read_Profile(file, section, key, QStringLiteral("c:\\")), expected);
    }

    // Writes four times to one new file. "START" finds the existing [start], and "gpicp" replaces
    // the value of GpicP while the key keeps its first spelling. A key new to a section goes after
    // that section's last line, ahead of [temp], and every line ends in CR LF.
    void writeCreatesFileInWindows1252WithCrLf() {
        const QString file = path("svr.ini");
        QFile::remove(file);
        ProfileStore::Write_Profile(file, QStringLiteral("start"), QStringLiteral("GpicP"),
                                    QStringLiteral("d:\\Gäste"));
        ProfileStore::Write_Profile(file, QStringLiteral("temp"), QStringLiteral("timestampAB12C"),
                                    QStringLiteral("15.12.2026 10:00:00"));
        ProfileStore::Write_Profile(file, QStringLiteral("START"), QStringLiteral("bid"),
                                    QStringLiteral("1"));
        ProfileStore::Write_Profile(file, QStringLiteral("start"), QStringLiteral("gpicp"),
                                    QStringLiteral("e:\\"));
        QCOMPARE(bytesOf(file), QByteArray("[start]\r\nGpicP=e:\\\r\nbid=1\r\n[temp]\r\n"
                                           "timestampAB12C=15.12.2026 10:00:00\r\n"));
        // No temporary file is left behind.
        QVERIFY(QDir(m_dir.path())
                    .entryList({QStringLiteral("svr.ini?*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
    }

    // Each value is written under [s] as k and read back with other letter cases; the expected
    // column shows what survives the round trip.
    void valuesComeBackAsWritten_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("umlauts") << QStringLiteral("Müßig Ärger Öl") << QStringLiteral("Müßig Ärger Öl");
        QTest::newRow("blanks kept") << QStringLiteral("  a b  ") << QStringLiteral("  a b  ");
        QTest::newRow("equals sign") << QStringLiteral("a=b") << QStringLiteral("a=b");
        QTest::newRow("empty") << QString() << QString();
        // ş lies outside Windows-1252 and is stored as '?'.
        QTest::newRow("outside code page") << QStringLiteral("Ba\u015Fak") << QStringLiteral("Ba?ak");
        // CR and LF each become a blank, so "x\r\n[start]\r\nBID=1" reads back as "x  [start]
        // BID=1", and the test's second check finds no key BID.
        QTest::newRow("line break cannot add a key")
            << QStringLiteral("x\r\n[start]\r\nBID=1") << QStringLiteral("x  [start]  BID=1");
        // A read returns at most 1023 characters of a longer value.
        QTest::newRow("1500 characters read as 1023") << QString(1500, u'x') << QString(1023, u'x');
        // A value ends at its first NUL: what follows is no part of it, and no blank.
        QTest::newRow("NUL inside") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")
                                    << QStringLiteral("ab");
        // A value that starts with NUL reads as empty, not as the default.
        QTest::newRow("NUL first") << QChar(0) + QStringLiteral("x") << QString();
        QTest::newRow("NUL before a line break")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("\r\n[s]\r\nk=2") << QStringLiteral("a");
    }
    void valuesComeBackAsWritten() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        // One file serves all rows; each row's write replaces k.
        const QString file = path("values.ini");
        ProfileStore::Write_Profile(file, QStringLiteral("s"), QStringLiteral("k"), value);
        // A second key is written after k, so k is not the file's last line when it is read back.
        ProfileStore::Write_Profile(file, QStringLiteral("s"), QStringLiteral("other"), QStringLiteral("1"));
        // Section and key are asked in capitals, so every row also checks case-free lookup.
        QCOMPARE(
            ProfileStore::Read_Profile(file, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("def")),
            expected);
        // Reading BID with the default "0" shows that no value, whatever its line breaks, created
        // that key.
        QCOMPARE(
            ProfileStore::Read_Profile(file, QStringLiteral("s"), QStringLiteral("BID"), QStringLiteral("0")),
            QStringLiteral("0"));
    }

    void nulIsNotStored() {
        const QString file = path("nul.ini");
        ProfileStore::Write_Profile(file, QStringLiteral("s"), QStringLiteral("k"),
                                    QStringLiteral("ab") + QChar(0) + QStringLiteral("cd"));
        // Only "ab" is stored: the NUL and all after it are dropped on writing, not only on
        // reading.
        QCOMPARE(bytesOf(file), QByteArray("[s]\r\nk=ab\r\n"));
    }

    void writeKeepsOtherLinesAndComments() {
        const QString file = path("keep.ini");
        // The file starts with a comment line and has a blank line between its sections.
        put(file, "; kept\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
        ProfileStore::Write_Profile(file, QStringLiteral("a"), QStringLiteral("z"), QStringLiteral("3"));
        // The new key z follows x, the last key of [a], ahead of the blank line; the comment and
        // everything else stay byte for byte.
        QCOMPARE(bytesOf(file), QByteArray("; kept\r\n[a]\r\nx=1\r\nz=3\r\n\r\n[b]\r\ny=2\r\n"));
    }

    void failedWriteLeavesNothingBehind() {
        // The folder does not exist: no file appears, nothing is reported.
        const QString file = path("missing/sub/x.ini");
        // The write fails without a report; a later read gives the default "d".
        ProfileStore::Write_Profile(file, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(
            ProfileStore::Read_Profile(file, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d")),
            QStringLiteral("d"));
    }

    // The working copy written from parts on its own thread: the parts in order; the
    // copy before stays whole until the new one is complete, and stays as it was when
    // the new one cannot be written.
    void workingCopyFromParts_data() {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::newRow("no part: empty") << QList<QByteArray>{};
        QTest::newRow("one part") << QList<QByteArray>{"1-2-3\r\n"};
        // 200 parts of 1000 to 1199 bytes with letters cycling from a to z, 219900 bytes in all.
        QList<QByteArray> many;
        for (int i = 0; i < 200; ++i)
            many << QByteArray(1000 + i, char('a' + i % 26));
        QTest::newRow("many parts") << many;
    }
    void workingCopyFromParts() {
        QFETCH(QList<QByteArray>, parts);
        const QString file = path("clientdata.ini");
        // "old" stands for the copy before, which must stay whole until finish().
        put(file, "old");
        WorkingCopyWriter writer(file);
        for (const QByteArray& part : std::as_const(parts))
            writer.add(part);
        // After add() and before finish(), the file on disk is still the old copy.
        QCOMPARE(bytesOf(file), QByteArray("old"));
        writer.finish();
        // wait() blocks until the writer's thread is done and reports whether the new copy
        // replaced the old one.
        QVERIFY(writer.wait());
        // With no part the result is an empty file, not the old content.
        QCOMPARE(bytesOf(file), parts.isEmpty() ? QByteArray() : parts.join());
        // No file named clientdata.ini.* is left beside the copy.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("clientdata.ini.*")}, QDir::Files),
                 QStringList());
    }
    void workingCopyThatCannotBeWritten() {
        // The folder gone does not exist, so the copy cannot be written.
        const QString file = path("gone/clientdata.ini");
        {
            // The block ends the writer before the file is checked.
            WorkingCopyWriter writer(file);
            writer.add("1-2-3");
            writer.finish();
            QVERIFY(!writer.wait());
        }
        QVERIFY(!QFile::exists(file));
        // Without finish() the destructor ends the copy all the same.
        const QString here = path("here.ini");
        {
            // No finish() here: leaving the block destroys the writer, which still writes the part
            // added.
            WorkingCopyWriter writer(here);
            writer.add("4-5-6");
        }
        QCOMPARE(bytesOf(here), QByteArray("4-5-6"));
    }
};

QTEST_GUILESS_MAIN(TestProfileStore)
#include "tst_profilestore.moc"
