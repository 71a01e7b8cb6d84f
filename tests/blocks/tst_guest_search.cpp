// Search texts (special characters, result entries), the fold for the OASIS job, the
// matching and outcome of a search, and what the window shows of a single match.

#include "blocks/guest_search.h"
#include "blocks/special_chars.h"
#include "core/cp1252.h"
#include "core/key_digit_source.h"
#include "records/codec.h"
#include "records/guest_list.h"
#include "records/token_table.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

using namespace korvalo;
using namespace Qt::StringLiterals;

namespace {

// The account whose key digit, from accountKeyDigit, both encodes and decodes the record in
// loadGuest, so the decoded line only comes back when both sides use this same value.
const QString kAccount = u"K4711"_s;

// Converts UTF-8 literals to QString, so literals with umlauts, ş and other non-ASCII letters
// reach the code under test as the intended Unicode letters.
QString s(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Fills every field, so each guest gives a full line. The birth name repeats the family name.
// Street, postcode, house number, nickname and document are the same for every guest, so only
// family, first names, birth date, town, status and reason tell guests apart in a search.
GuestRecord guest(const char* index, const char* family, const char* first, const char* birth,
                  const char* town, const char* status, const char* reason = "") {
    GuestRecord r;
    r[FieldIndex] = s(index);
    r[FieldFamilyName] = s(family);
    r[FieldFirstNames] = s(first);
    r[FieldBirthName] = s(family);
    r[FieldNickname] = u"xy"_s;
    r[FieldBirthDate] = s(birth);
    r[FieldBirthplace] = s(town);
    r[FieldPostcode] = u"06108"_s;
    r[FieldTown] = s(town);
    r[FieldStreet] = u"Marktplatz"_s;
    r[FieldPhone] = QString();
    r[FieldHouseNumber] = u"5xy"_s;
    r[FieldDocument] = u"Reisepass"_s;
    r[FieldChipCard] = QString();
    r[FieldBlockReason] = s(reason);
    r[FieldStatus] = s(status);
    return r;
}

// A small branch in guest-list order (sorted by line text), with an empty entry.
GuestList branch() {
    // Position 0 holds a null guest, which find and naiveFind both skip, so the list positions of
    // real guests start at 1. For example, branch().at(2) is HAMUE1 in outcome.
    return {
        DecodedGuest(),
        DecodedGuest(guest("AYss2E1", "Yilmaz", "Ayss2e", "03.03.1975", "Halle", "01.02.2020;AB12C;0")),
        DecodedGuest(guest("HAMUE1", "Müller", "Hans", "01.06.1980", "Halle", "05.05.2021;AB12C;0")),
        DecodedGuest(guest("HAMUE2", "Mueller", "Hans-Peter", "02.02.1970", "Gera", "01.06.1980;AB12C;2;-",
                           "Randale123im123Spielraum")),
        DecodedGuest(guest("LIBO1", "Li", "Bo", "xy", "Ulm", "01.02.2020;AB12C;0")),
        DecodedGuest(guest("LIBO2", "Li", "Bo", "xy", "Aue", "01.02.2020;AB12C;0")),
    };
}

// Turns the positions that find returns into each guest's index field, keeping their order, so
// expected rows can name guests instead of positions.
QStringList indexesOf(const GuestSearchIndex& index, const QList<qsizetype>& hits) {
    QStringList out;
    for (const qsizetype i : hits)
        out << index.guests().at(i).index().toString();
    return out;
}

// Texts of random length from letters of every kind: ü and Ü, ß, µ (its fold lies
// outside Windows-1252), š, and ş (never in a decoded line); the same for one seed.
class RandomTexts {
public:
    // A fixed seed gives the same sequence on every run, so a failing round repeats exactly.
    explicit RandomTexts(quint32 seed) : m_random(seed) {}
    QString operator()(int maxLength) {
        static const QString alphabet = s("abcABC-;. 12üÜßµšŠşŞ");
        QString t;
        // bounded(maxLength + 1) gives a length from 0 to maxLength, so empty texts occur too. For
        // example, randomText(4) yields 0 to 4 characters.
        const int n = int(m_random.bounded(maxLength + 1));
        for (int i = 0; i < n; ++i)
            t += alphabet.at(m_random.bounded(alphabet.size()));
        return t;
    }
    // Draws other random choices from the same generator, so they stay in the one seeded sequence.
    quint32 bounded(quint32 highest) { return m_random.bounded(highest); }

private:
    QRandomGenerator m_random;
};

// The meaning of a match, written the plain way.
// searchFold with ä ö ü as a o u.
QString plainFoldOf(const QString& text) {
    // Tokens are decoded first, so a stored token is compared by the letter it stands for. Umlauts
    // then become bare vowels before the usual fold, so "Müller" folds like "Muller".
    QString decoded = Decode_Tokens(text);
    for (const auto& [umlaut, base] : {std::pair{u'ä', u'a'}, std::pair{u'Ä', u'a'}, std::pair{u'ö', u'o'},
                                       std::pair{u'Ö', u'o'}, std::pair{u'ü', u'u'}, std::pair{u'Ü', u'u'}})
        decoded.replace(QChar(umlaut), QChar(base));
    return searchFold(decoded);
}

// Matches without an index: a non-null guest matches when every word is found either
// case-insensitively in the raw line, or in its folded line. A word whose fold has no umlaut
// difference may also be found in the umlaut-free fold. An empty word list leaves all true, so
// every non-null guest matches.
QList<qsizetype> naiveFind(const GuestList& guests, const QStringList& words, bool firstOnly) {
    QList<qsizetype> hits;
    for (qsizetype i = 0; i < guests.size(); ++i) {
        if (guests.at(i).isNull())
            continue;
        bool all = true;
        const QString folded = searchFold(guests.at(i).line());
        const QString plain = plainFoldOf(guests.at(i).line());
        for (const QString& w : words) {
            const QString foldedWord = searchFold(w);
            // True only when dropping umlauts leaves the folded word unchanged. So "muller" may
            // use the umlaut-free fold and reach Müller, while "müller" may not reach Muller, the
            // two directions that dotlessFoldDirections checks.
            const bool withoutUmlaut = foldedWord == plainFoldOf(w);
            // An empty word, from two blanks in a row, is contained in every string, so it never
            // excludes a guest.
            all = all && (guests.at(i).line().contains(w, Qt::CaseInsensitive) ||
                          folded.contains(foldedWord) || (withoutUmlaut && plain.contains(foldedWord)));
        }
        if (all) {
            hits << i;
            // With firstOnly the loop ends at the first match in list order, which find must
            // reproduce.
            if (firstOnly)
                break;
        }
    }
    return hits;
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name without that suffix.
class TestGuestSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // ---- SpecialCharTable -----------------------------------------------------------

    void specialCharTableComesFromTheTokenTable() {
        const auto table = SpecialCharTable();
        // Pins the size of the derived table, so adding or dropping a token row in the storage
        // table shows up here.
        QCOMPARE(qsizetype(table.size()), qsizetype(151));

        QSet<QString> kept;
        QSet<char16_t> letters;
        for (const SpecialChar& pair : table) {
            kept.insert(pair.token);
            // No letter may appear twice, so escaping any letter has exactly one token to choose.
            QVERIFY2(!letters.contains(pair.character), qPrintable(QString(pair.token)));
            letters.insert(pair.character);
            // Display decoding gives exactly this letter, so a shown name escapes back.
            const QString token(pair.token);
            QCOMPARE(Decode_Tokens(token), QString(QChar(pair.character)));
            // The round trip letter to token to letter must hold for every kept pair, or a name
            // shown from a search could not be escaped back to what is stored.
            QCOMPARE(Escape_SearchText(Decode_Tokens(token), SourceKind::SearchField), token);
        }
        QStringList dropped;
        qsizetype next = 0;
        // Walks the storage table in its own order with a running position. Rows not kept are
        // collected; each kept row must be the next entry of SpecialCharTable, with the same
        // decoded letter. This makes the table an ordered filtered copy.
        for (const StorageToken& row : StorageTokenTable()) {
            const QString token = QString::fromLatin1(row.token);
            if (!kept.contains(token)) {
                dropped << token;
                continue;
            }
            // Kept rows in table order, each with the table's letter.
            QCOMPARE(QString(table[size_t(next)].token), token);
            QCOMPARE(table[size_t(next)].character, row.decoded);
            ++next;
        }
        // Exactly these six storage tokens are left out. The German letters among them therefore
        // stay letters when escaped, as the escapeSearchText rows show.
        QCOMPARE(dropped, QStringList({u"ue1"_s, u"oe1"_s, u"ae1"_s, u"ss1"_s, u"gg5"_s, u"ss7"_s}));
    }

    void escapeSearchText_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<SourceKind>("kind");
        QTest::addColumn<QString>("expected");
        // Lowercase ş becomes its token, while capital Ş is left as typed; foldText notes that Ş
        // is not in the table.
        QTest::newRow("ş typed or picked") << s("Ayşe Şahin") << SourceKind::SearchField << s("Ayss2e Şahin");
        QTest::newRow("German letters and é stay")
            << s("Müßig Ä é ñ") << SourceKind::SearchField << s("Müßig Ä é ñ");
        // The row expects the earlier of the storage tokens for these letters.
        QTest::newRow("ĝ and ś take the earlier token") << s("ĝś") << SourceKind::SearchField << s("gg1ss3");
        QTest::newRow("ə and Ə are two letters") << s("əƏ") << SourceKind::SearchField << s("eey1ee8");
        // Each run of 40 blanks in a result entry becomes one blank. Here the 40 blanks between
        // display text and index leave "Köln NGVA1".
        QTest::newRow("result entry: display, blank, index")
            << s("Nguyễn Văn 01.01.1990 Köln") + QString(40, u' ') + u"NGVA1"_s << SourceKind::ResultEntry
            << s("Nguyeex6n Vaa2n 01.01.1990 Köln NGVA1");
        // The display text already ends in a blank. That blank plus the one left from the 40-blank
        // run gives two blanks before the index.
        QTest::newRow("result entry, empty town: two blanks before the index")
            << u"Li Bo 1970 "_s + QString(40, u' ') + u"LIBO1"_s << SourceKind::ResultEntry
            << u"Li Bo 1970  LIBO1"_s;
        // The first 40 blanks become one blank, and the 41st stays, so two blanks are left.
        QTest::newRow("41 blanks: one run replaced, one blank left")
            << u"a"_s + QString(41, u' ') + u"b"_s << SourceKind::ResultEntry << u"a  b"_s;
        // 80 blanks are two runs of 40, and each becomes one blank, so "a  b" has two blanks.
        QTest::newRow("80 blanks: two runs")
            << u"a"_s + QString(80, u' ') + u"b"_s << SourceKind::ResultEntry << u"a  b"_s;
        QTest::newRow("blanks of a typed text stay")
            << u"a"_s + QString(40, u' ') + u"b"_s << SourceKind::SearchField
            << u"a"_s + QString(40, u' ') + u"b"_s;
        // Block list entries are returned unchanged, even ş, which a search field would escape.
        QTest::newRow("block list entry")
            << s("Şen Ḃob 1970 ") << SourceKind::BlockListEntry << s("Şen Ḃob 1970 ");
    }
    void escapeSearchText() {
        QFETCH(QString, source);
        QFETCH(SourceKind, kind);
        QTEST(Escape_SearchText(source, kind), "expected");
    }

    void foldText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        // Fold_Text spells out German letters (ü as ue, Ü as Ue, ß as ss) and turns other table
        // letters into the first letter of their token. Letters not in the table stay as they are,
        // such as capital Ş or é and ñ.
        QTest::newRow("capital Ş is not in the table") << s("Özdemir Şükrü") << s("Oezdemir Şuekrue");
        QTest::newRow("ß") << s("Müßig") << s("Muessig");
        QTest::newRow("Ü alone") << s("Ü") << s("Ue");
        QTest::newRow("first letter of the token") << s("ǽÞĝśƏə") << s("abgsee");
        QTest::newRow("Windows-1252 letters stay") << s("José Ñandú") << s("José Ñandú");
    }
    void foldText() {
        QFETCH(QString, text);
        QTEST(Fold_Text(text), "folded");
    }

    // ---- Matching ---------------------------------------------------------------------

    void trimAndWords() {
        // The second member tells whether trimming changed the text; outcome reads the same flag
        // as searchTextChanged.
        QCOMPARE(trimSearchText(u"hans   "), (TrimmedSearchText{u"hans"_s, true}));
        QCOMPARE(trimSearchText(u"hans"), (TrimmedSearchText{u"hans"_s, false}));
        // Eleven blanks go, the twelfth stays.
        QCOMPARE(trimSearchText(u"hans"_s + QString(12, u' ')).text, u"hans "_s);
        // Splitting is on every single blank, so two blanks give an empty word between them and a
        // trailing blank gives an empty last word.
        QCOMPARE(searchWords(u"müller  hans"), QStringList({s("müller"), QString(), u"hans"_s}));
        QCOMPARE(searchWords(u"hans "), QStringList({u"hans"_s, QString()}));
    }

    void find_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("firstOnly");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("two words, one guest") << s("müller halle") << false << QStringList{u"HAMUE1"_s};
        QTest::newRow("case of umlauts") << s("MÜLLER HALLE") << false << QStringList{u"HAMUE1"_s};
        QTest::newRow("müller finds Mueller too")
            << s("müller hans") << false << QStringList{u"HAMUE1"_s, u"HAMUE2"_s};
        QTest::newRow("folded word, one guest") << s("mueller gera") << false << QStringList{u"HAMUE2"_s};
        QTest::newRow("several") << s("hans") << false << QStringList{u"HAMUE1"_s, u"HAMUE2"_s};
        QTest::newRow("first match only") << s("hans") << true << QStringList{u"HAMUE1"_s};
        // HAMUE2's status starts with a date equal to HAMUE1's birth date. The search covers the
        // whole line, so one date finds both guests.
        QTest::newRow("registration date matches a birth date")
            << s("01.06.1980") << false << QStringList{u"HAMUE1"_s, u"HAMUE2"_s};
        // The reason is matched in its stored form, digits included, not in the form the reason
        // box shows.
        QTest::newRow("reason as stored") << s("randale123im") << false << QStringList{u"HAMUE2"_s};
        QTest::newRow("status kind and end") << s(";2;-") << false << QStringList{u"HAMUE2"_s};
        // One typed word with the field separator in it matches across two adjacent fields of the
        // line.
        QTest::newRow("across a separator") << s("Hans---Müller") << false << QStringList{u"HAMUE1"_s};
        QTest::newRow("two blanks: empty word") << s("müller  halle") << false << QStringList{u"HAMUE1"_s};
        // Trimming leaves one of the twelve blanks, giving the words "gera" and an empty word, and
        // the empty word matches everything.
        QTest::newRow("twelve trailing blanks")
            << u"gera"_s + QString(12, u' ') << false << QStringList{u"HAMUE2"_s};
        QTest::newRow("escaped ş finds the token")
            << Escape_SearchText(s("ayşe"), SourceKind::SearchField) << false << QStringList{u"AYss2E1"_s};
        QTest::newRow("unescaped ş finds the folded letters")
            << s("ayşe") << false << QStringList{u"AYss2E1"_s};
        QTest::newRow("without accents") << s("ayse yilmaz") << false << QStringList{u"AYss2E1"_s};
        QTest::newRow("no match") << s("hans gera halle") << false << QStringList{};
        // Blanks alone leave an empty search, which matches every guest except the null entry at
        // position 0.
        QTest::newRow("only blanks: every guest, no empty line")
            << u"   "_s << false
            << QStringList{u"AYss2E1"_s, u"HAMUE1"_s, u"HAMUE2"_s, u"LIBO1"_s, u"LIBO2"_s};
    }
    void find() {
        QFETCH(QString, text);
        QFETCH(bool, firstOnly);
        // Built from branch() with its null entry, so find returns positions in that list.
        const GuestSearchIndex index(branch());
        // The text takes the same trim-then-split path that trimAndWords checks.
        const QStringList words = searchWords(trimSearchText(text).text);
        QTEST(indexesOf(index, index.find(words, firstOnly)), "found");
    }

    // The index against the plain meaning, on lines with letters of every kind: ü and Ü,
    // ß, µ (its fold lies outside Windows-1252), š, and ş (never in a decoded line).
    void findAgreesWithPlainMatching() {
        // 40 rounds of 60 random guests with 50 queries each, compared with both firstOnly values:
        // 4000 comparisons in all. Only family name and town are set, so all other fields are
        // empty.
        RandomTexts randomText(20261215);
        for (int round = 0; round < 40; ++round) {
            GuestList guests;
            for (int i = 0; i < 60; ++i) {
                GuestRecord r;
                r[FieldFamilyName] = randomText(30);
                r[FieldTown] = randomText(8);
                guests << DecodedGuest(r);
            }
            const GuestSearchIndex index(guests);
            for (int q = 0; q < 50; ++q) {
                // At most 4 characters, so words are short, often match, and may be empty or
                // absent.
                const QStringList words = searchWords(randomText(4));
                for (const bool firstOnly : {false, true}) {
                    QCOMPARE(index.find(words, firstOnly), naiveFind(guests, words, firstOnly));
                }
            }
        }
    }

    // An index that follows a changing guest list (guests added, removed, replaced,
    // as the editor changes the loaded branch) finds what a fresh index finds; also a
    // list large enough to be indexed in two halves.
    void updatedIndexAgreesWithPlainMatching_data() {
        QTest::addColumn<int>("guests");
        QTest::addColumn<int>("changes");
        QTest::addColumn<int>("queries"); // after each change
        QTest::newRow("small list") << 40 << 30 << 12;
        // 30000 guests are enough for the index to be built in two halves, as the comment above
        // the data slot says.
        QTest::newRow("indexed in two halves") << 30000 << 6 << 3;
    }
    void updatedIndexAgreesWithPlainMatching() {
        QFETCH(int, guests);
        QFETCH(int, changes);
        QFETCH(int, queries);
        RandomTexts randomText(20261216);
        const auto randomGuest = [&] {
            GuestRecord r;
            r[FieldFamilyName] = randomText(12);
            r[FieldTown] = randomText(6);
            // About one guest in four gets a reason, so digits and letters in random words can
            // also match that field.
            r[FieldBlockReason] = randomText.bounded(4) == 0 ? u"Randale123im"_s : QString();
            return DecodedGuest(r);
        };
        GuestList list;
        for (int i = 0; i < guests; ++i)
            list << randomGuest();
        GuestSearchIndex index(list);
        const auto agrees = [&] {
            for (int q = 0; q < queries; ++q) {
                const QStringList words = searchWords(randomText(3));
                QCOMPARE(index.find(words, false), naiveFind(list, words, false));
            }
        };
        agrees();
        for (int change = 0; change < changes; ++change) {
            // at runs from 0 to size. An insert may append at the end, while remove and replace
            // clamp to the last element.
            const qsizetype at = randomText.bounded(int(list.size()) + 1);
            // Changes cycle through insert, remove and replace, so the list size stays close to
            // its start value.
            switch (change % 3) {
            case 0:
                list.insert(at, randomGuest());
                break;
            case 1:
                list.removeAt(qMin(at, list.size() - 1));
                break;
            default:
                list[qMin(at, list.size() - 1)] = randomGuest();
            }
            // update gets the whole changed list, and its size must follow, checked just below.
            index.update(list);
            QCOMPARE(index.size(), list.size());
            agrees();
        }
        // A list of other guests altogether is indexed anew.
        GuestList other;
        for (int i = 0; i < 1500; ++i)
            other << randomGuest();
        index.update(other);
        // list must follow the index's new list, or agrees would compare against the old guests.
        list = other;
        agrees();
    }

    // The index built on its own thread finds what one built at once finds; a build
    // given up for the next list (the operator chose another branch) leaves the next
    // one whole.
    void indexBuiltMeanwhile() {
        RandomTexts randomText(20261217);
        const auto listOf = [&](int n) {
            GuestList list;
            for (int i = 0; i < n; ++i) {
                GuestRecord r;
                r[FieldFamilyName] = randomText(12);
                r[FieldTown] = randomText(6);
                list << DecodedGuest(r);
            }
            return list;
        };
        const GuestList first = listOf(30000);
        const GuestList second = listOf(3000);
        PendingSearchIndex pending;
        // Starting a second build before taking the first drops the first, as the inline comment
        // says. take must then yield the second list's index.
        pending.start(first);
        pending.start(second); // the first one given up
        QVERIFY(pending.isPending());
        const GuestSearchIndex index = pending.take();
        QVERIFY(!pending.isPending());
        // isSharedWith shows that the index holds the second list's data itself, so it cannot be a
        // leftover of the first build.
        QVERIFY(index.guests().isSharedWith(second));
        for (int q = 0; q < 20; ++q) {
            const QStringList words = searchWords(randomText(3));
            QCOMPARE(index.find(words, false), naiveFind(second, words, false));
        }
        pending.start(first);
        // abandon hands back the running build's future and clears pending at once. Once that
        // build finishes, take gives an empty index.
        std::future<GuestSearchIndex> abandoned = pending.abandon();
        QVERIFY(!pending.isPending());
        abandoned.wait();
        QCOMPARE(pending.take().size(), 0);
    }

    // Words typed without accents find the guests whose names carry them; what was
    // found before is found still.
    void foldedSearch_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("typed");
        QTest::newRow("novak / Novák") << s("Novák") << u"novak"_s;
        QTest::newRow("simsek / Şimşek") << s("Şimşek") << u"simsek"_s;
        QTest::newRow("strasse / Straße") << s("Straße") << u"strasse"_s;
        QTest::newRow("mueller / Müller") << s("Müller") << u"mueller"_s;
        // Without the dots, as the German order reads ü.
        QTest::newRow("muller / Müller") << s("Müller") << u"muller"_s;
        QTest::newRow("MULLER / Müller") << s("Müller") << u"MULLER"_s;
        QTest::newRow("gotz / Götz") << s("Götz") << u"gotz"_s;
        QTest::newRow("bar / Bär and strasse / Straße together") << s("Bär-Straße") << u"bar-strasse"_s;
        QTest::newRow("accented word finds the plain name") << s("Novak") << s("Novák");
        QTest::newRow("as typed still found")
            << s("Şimşek") << Escape_SearchText(s("şimşek"), SourceKind::SearchField);
        QTest::newRow("capital with accent") << s("Çelik") << u"CELIK"_s;
    }
    void foldedSearch() {
        QFETCH(QString, family);
        QFETCH(QString, typed);
        // The family starts empty and is set from the row, then Escape_Fields turns special
        // letters into tokens, as a stored line holds them.
        GuestRecord r = guest("IDX1", "", "Eva", "01.01.1990", "Halle", "01.02.2020;AB12C;0");
        r[FieldFamilyName] = family;
        Escape_Fields(r);
        // The German letters stay letters in a stored line.
        for (const auto& [token, letter] :
             {std::pair{"ue1", "ü"}, std::pair{"oe1", "ö"}, std::pair{"ae1", "ä"}, std::pair{"ss1", "ß"}})
            r[FieldFamilyName].replace(QString::fromLatin1(token), s(letter));
        // A second guest shares first name, birth date and town, so only the family word can pick
        // IDX1.
        const GuestList guests{DecodedGuest(guest("IDX0", "Andere", "Eva", "01.01.1990", "Halle", "0")),
                               DecodedGuest(r)};
        const GuestSearchIndex index(guests);
        QCOMPARE(indexesOf(index, index.find(searchWords(typed), false)), QStringList{u"IDX1"_s});
    }

    // The dotless fold finds umlauts only from a word without them: "muller" finds
    // Müller, "müller" does not find Muller, and neither finds Mueller typed so.
    void dotlessFoldDirections() {
        const GuestList guests{DecodedGuest(guest("IDX1", "Müller", "Eva", "01.01.1990", "Halle", "0")),
                               DecodedGuest(guest("IDX2", "Muller", "Eva", "01.01.1990", "Halle", "0")),
                               DecodedGuest(guest("IDX3", "Mueller", "Eva", "01.01.1990", "Halle", "0"))};
        const GuestSearchIndex index(guests);
        // "muller" finds Müller through the umlaut-free fold and Muller directly, but not Mueller.
        QCOMPARE(indexesOf(index, index.find({u"muller"_s}, false)), (QStringList{u"IDX1"_s, u"IDX2"_s}));
        // "müller" finds Müller directly and Mueller through the ü-as-ue fold, but not Muller.
        QCOMPARE(indexesOf(index, index.find({s("müller")}, false)), (QStringList{u"IDX1"_s, u"IDX3"_s}));
        QCOMPARE(indexesOf(index, index.find({u"mueller"_s}, false)), (QStringList{u"IDX1"_s, u"IDX3"_s}));
        // With firstOnly, two words give only the first match in list order.
        QCOMPARE(indexesOf(index, index.find({u"muller"_s, u"eva"_s}, true)), QStringList{u"IDX1"_s});
    }

    void outcome() {
        const GuestSearchIndex index(branch());

        // The two trailing blanks are trimmed, so the reported search text differs from the input
        // and searchTextChanged is set.
        const GuestSearchResult none = searchGuests(index, u"gibtesnicht  ", false);
        QCOMPARE(none.outcome, SearchOutcome::None);
        QCOMPARE(none.status, u"Kein Datensatz gefunden !"_s);
        QCOMPARE(none.searchText, u"gibtesnicht"_s);
        QVERIFY(none.searchTextChanged);

        const GuestSearchResult one = searchGuests(index, s("müller halle"), false);
        QCOMPARE(one.outcome, SearchOutcome::Single);
        QCOMPARE(one.status, u"Datensatz gefunden."_s);
        // A single match sets the field back to the prompt text.
        QCOMPARE(one.fieldText, u"Bitte Suchtext eingeben."_s);
        QCOMPARE(one.matches, GuestList{branch().at(2)});

        const GuestSearchResult several = searchGuests(index, u"hans"_s, false);
        QCOMPARE(several.outcome, SearchOutcome::Several);
        QCOMPARE(several.status,
                 u"Es wurden 2 gespeicherte Spieler gefunden. Geben Sie weitere Kriterien ein."_s);
        // Several matches keep the search text with one blank added.
        QCOMPARE(several.fieldText, u"hans "_s);
        // Each result row is display text plus index, built by resultEntry, in the order listed
        // here.
        QCOMPARE(several.resultRows.entries(),
                 QStringList({resultEntry(s("Mueller Hans-Peter 02.02.1970 Gera"), u"HAMUE2"_s),
                              resultEntry(s("Müller Hans 01.06.1980 Halle"), u"HAMUE1"_s)}));
        QVERIFY(isBranchHit(several));

        // Two matches whose display texts have 10 characters or fewer: counted, not
        // listed, and no hit of the all-branch search.
        const GuestSearchResult shortOnes = searchGuests(index, u"libo"_s, false);
        QCOMPARE(shortOnes.outcome, SearchOutcome::Several);
        QCOMPARE(shortOnes.status,
                 u"Es wurden 2 gespeicherte Spieler gefunden. Geben Sie weitere Kriterien ein."_s);
        QVERIFY(shortOnes.resultRows.isEmpty());
        QVERIFY(!isBranchHit(shortOnes));

        // Searching the prompt text itself, or an empty text, runs no search at all.
        QCOMPARE(searchGuests(index, u"Bitte Suchtext eingeben."_s, false).outcome, SearchOutcome::NotRun);
        QCOMPARE(searchGuests(index, u""_s, false).outcome, SearchOutcome::NotRun);
    }

    // A result entry chosen from the list finds its guest again, also with no town.
    void chosenEntryFindsItsGuest() {
        GuestList guests = branch();
        // The town is "xy", the case named in the test's comment.
        guests << DecodedGuest(guest("NOTOWN1", "Krause", "Eva", "01.01.1990", "xy", "01.02.2020;AB12C;0"));
        // Stored as a token, shown as ş, escaped back to the token.
        guests << DecodedGuest(guest("SSAH1", "ss2ahin", "Ali", "01.01.1991", "Köln", "01.02.2020;AB12C;0"));
        const GuestSearchIndex index(guests);
        // The result list is built from the same guests the index holds, for a fixed date.
        const GuestViewLists lists = buildGuestViewLists(guests, QDate(2026, 12, 15));
        QVERIFY(!lists.results.isEmpty());
        for (const QString& entry : lists.results.entries()) {
            // Each entry is escaped the way a chosen result entry is: its blank runs shrink and
            // tokens return. It must then give exactly one guest, whose index is the one
            // resultEntryIndex reads from the entry.
            const QString text = Escape_SearchText(entry, SourceKind::ResultEntry);
            const GuestSearchResult result = searchGuests(index, text, true);
            QCOMPARE(result.outcome, SearchOutcome::Single);
            QCOMPARE(result.matches.first().index().toString(), resultEntryIndex(entry));
        }
    }

    // ---- Loading the single match ---------------------------------------------------------

    void loadGuest() {
        GuestRecord r = guest("HAMUE1", "Müller", "Hans", "01.06.1980", "xy", "01.02.2020;AB12C;2;-",
                              "Randale123im123Spielraum");
        r[FieldNickname] = s("şerif");
        r[FieldDocument] = s("Führerschein");
        r[FieldChipCard] = u"7001"_s;
        Escape_Fields(r);
        // An index that holds a German token: the list line shows ü in its place.
        r[FieldIndex] = u"HAue1M01061980"_s;
        // Fixed key digits make the encoding the same on every run.
        SequenceKeyDigits keys{4, 2, 8};
        const EncodedRecord encoded = Encode_Record(r, kAccount, u"AB12C", QDate(2026, 12, 15), keys);
        const int digit = accountKeyDigit(kAccount);
        const std::optional<DecodedGuest> line = Decode_RecordLine(encoded.recordLine, digit);
        QVERIFY(line);
        // The index token shows as ü in the decoded line.
        QVERIFY(line->line().startsWith(s("HAüM01061980---")));

        const LoadedGuest loaded = korvalo::loadGuest(*line, digit);
        QCOMPARE(loaded.serverKey, encoded.encodedIndex);
        // "Führerschein" is at position 3, with Personalausweis at 1 and Einreisedokument at 4, as
        // loadGuestDetails shows.
        QCOMPARE(loaded.documentPosition, 3);
        QVERIFY(loaded.showChipDelete);
        // The reason box gets the shown form, while the record keeps the stored reason, checked
        // below.
        QCOMPARE(loaded.reasonBox, u"Randale im Spielraum"_s);
        // The registration date is the first part of the status field.
        QCOMPARE(loaded.registeredSince, u"01.02.2020"_s);
        QCOMPARE(loaded.record[FieldNickname], s("şerif"));
        QCOMPARE(loaded.record[FieldFamilyName], s("Müller"));
        QCOMPARE(loaded.record[FieldTown], QString());     // "xy" emptied
        QCOMPARE(loaded.record[FieldHouseNumber], u"5"_s); // "xy" removed
        QCOMPARE(loaded.record[FieldBlockReason], u"Randale123im123Spielraum"_s);
    }

    void loadGuestDetails() {
        GuestRecord r = guest("X1", "Li", "Bo", "1970", "Ulm", "01.02.2020 10:11:12;AB12C;0", "ab");
        r[FieldDocument] = u"Ausweis"_s;
        r[FieldChipCard] = u"12"_s;
        // Digit 0 is passed because this record was never encoded.
        const LoadedGuest loaded = korvalo::loadGuest(DecodedGuest(r), 0);
        // "Ausweis" has no position, so -1.
        QCOMPARE(loaded.documentPosition, -1);
        QVERIFY(!loaded.showChipDelete);
        QCOMPARE(loaded.reasonBox, QString()); // 2 characters: empty
        // With a time in the status, the seconds are dropped.
        QCOMPARE(loaded.registeredSince, u"01.02.2020 10:11"_s);

        QCOMPARE(documentPosition(u"Personalausweis"), 1);
        QCOMPARE(documentPosition(u"Einreisedokument"), 4);
    }

    void pictures() {
        // The photo is the folder plus the index plus ".jpg", and the ID scan adds "VIZ" before
        // the extension.
        const auto files = guestPictureFiles(u"/bilder"_s, u"HAMUE1");
        QVERIFY(files);
        QCOMPARE(files->photo, u"/bilder/HAMUE1.jpg"_s);
        QCOMPARE(files->idScan, u"/bilder/HAMUE1VIZ.jpg"_s);
        // Indexes with path parts or backslashes, and an empty index, give no files at all.
        QVERIFY(!guestPictureFiles(u"/bilder"_s, u"../../etc/x"));
        QVERIFY(!guestPictureFiles(u"/bilder"_s, u"a\\b"));
        QVERIFY(!guestPictureFiles(u"/bilder"_s, u""));
        // The area scales with the width, and y and height stay. Width 282 gives x+60 and width
        // 162, and 5640 (20 times 282) gives x+1200 and 3240, so x moves from 100 to 1300.
        QCOMPARE(idScanArea(QRect(100, 50, 5640, 300)), QRect(1300, 50, 3240, 300));
        QCOMPARE(idScanArea(QRect(0, 0, 282, 200)), QRect(60, 0, 162, 200));
    }
};

// Runs without a GUI application; none of these tests needs one.
QTEST_GUILESS_MAIN(TestGuestSearch)
#include "tst_guest_search.moc"
