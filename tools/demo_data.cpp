/*
 * Builds a complete demo data folder for the console from one seed: branches, guests with encoded
 * records, branch lists, settings, admission logs, pictures to draw and messages, each file handed
 * to a sink. Generator::run first makes the branches, then the guests, whose share and dates
 * depend on the branch weights and opening days. It then encodes the stored records and writes the
 * files in a fixed order, stopping at the first write the sink refuses. Each area draws from its
 * own random stream salted by Stream, so draws in one area do not shift those of another. Counts
 * gathered along the way go into a DemoSummary.
 */
#include "tools/demo_data.h"
#include "tools/demo_portal.h"

#include "core/clock.h"
#include "core/cp1252.h"
#include "records/codec.h"
#include "records/index_number.h"
#include "records/token_table.h"
#include "tools/demo_names.h"
#include "tools/demo_random.h"

#include <QSet>
#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

namespace korvalo::demo {

namespace {

// Salts of the separate random streams.
enum Stream : quint64 {
    StreamBranches = 1,
    StreamGuests = 2,
    StreamKeys = 3,
    StreamLogs = 4,
    StreamMessages = 5,
    StreamSettings = 6,
    // StreamPictures also drives the times of day in the timestamp files, because writeGuestData
    // draws both from it.
    StreamPictures = 7,
};

const QString kCrLf = QStringLiteral("\r\n");

// The text must end with a null character; the string is built from the UTF-16 up to it.
QString str(const char16_t* text) {
    return QString::fromUtf16(text);
}

template <typename T> QString pickText(DemoRandom& random, std::span<T> items) {
    return str(items[size_t(random.below(int(items.size())))]);
}

// The console's tidying of a record field when the cursor leaves it: the first
// character, and every character after a blank or a line break, made a capital.
QString capitalised(QString text) {
    // For example, "anna maria" becomes "Anna Maria" and "x\ny" becomes "X\nY". Letters that are
    // not at the start of a word keep their case.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0 || text.at(i - 1) == u' ' || text.at(i - 1) == u'\n')
            text[i] = text.at(i).toUpper();
    }
    return text;
}

// Blanks of a block reason are stored as "123".
QString storedReason(const QString& reason) {
    // The reason is cut to 65 characters before its blanks are replaced, so the stored form can be
    // longer: "bis heute" becomes "bis123heute".
    QString out = reason.left(65);
    out.replace(u' ', QStringLiteral("123"));
    return out;
}

// The replacements the message center applies to a whole request before sending.
QString messageSafe(QString text) {
    // Slashes are dropped entirely, and each umlaut and ß becomes two letters, e.g. "Grüße"
    // becomes "Gruesse".
    text.remove(u'/');
    text.replace(u'\u00F6', QStringLiteral("oe"));
    text.replace(u'\u00FC', QStringLiteral("ue"));
    text.replace(u'\u00E4', QStringLiteral("ae"));
    text.replace(u'\u00DF', QStringLiteral("ss"));
    text.replace(u'\u00D6', QStringLiteral("Oe"));
    text.replace(u'\u00DC', QStringLiteral("Ue"));
    text.replace(u'\u00C4', QStringLiteral("Ae"));
    return text;
}

// A stored text as a list line holds it: the German tokens turned back into letters.
QString listForm(QString text) {
    // For example, "Mue1ller" becomes "Müller".
    text.replace(QStringLiteral("ue1"), QStringLiteral("\u00FC"));
    text.replace(QStringLiteral("oe1"), QStringLiteral("\u00F6"));
    text.replace(QStringLiteral("ae1"), QStringLiteral("\u00E4"));
    text.replace(QStringLiteral("ss1"), QStringLiteral("\u00DF"));
    return text;
}

QString blanksEscaped(QString text) {
    return text.replace(u' ', QStringLiteral("%20"));
}

// Every item is followed by CR LF, the last one included, and the whole text is encoded with
// toCp1252.
QByteArray lines(const QStringList& items) {
    QString text;
    for (const QString& line : items) {
        text += line;
        text += kCrLf;
    }
    return toCp1252(text);
}

// weight sets the branch's share of the guests. A branch with hasSettings false gets no settings
// file, and settingsSection adds the [settings] part to that file.
struct Branch {
    QString postcode;
    QString town;
    QString name;
    QString key;
    QDate since;
    double weight = 1.0;
    int guestCount = 0;
    bool hasSettings = true;
    bool settingsSection = true;
    bool oasis = false;
    QList<int> guests; // indexes into the guest table
    // The label is the postcode, three blanks and the name. Message recipients use it with every
    // blank turned into a dash.
    QString label() const { return postcode + QStringLiteral("   ") + name; }
};

// Kind1 to Kind5 become kinds 1 to 5. Lifted keeps kind 0 but sets a start date and a four-part
// status.
enum class Block { None, Lifted, Kind1, Kind2, Kind3, Kind4, Kind5 };

// The guest's typed fields, the forms derived from them in store(), the block dates and the
// encoded line. stored is emptied once the line exists.
struct Guest {
    GuestRecord plain;     // fields 1 to 14 as typed (after the console's tidying)
    QString index;         // field 0 as stored
    QString listIndex;     // field 0 as the guest list shows it: ü ö ä ß restored
    QByteArray indexBytes; // listIndex as it stands in the admission logs
    QString initials;
    bool female = false;
    bool internal = false;
    int branch = 0;
    QDate registered;
    // 0 means no block in force; 1 to 5 come from setBlock. The value indexes summary.perKind.
    int kind = 0;
    // A four-part status carries the end date, or "-" when there is none.
    bool fourParts = false;
    QDate blockStart;
    QDate blockEnd;        // invalid: no end ("-")
    QDate oasisFrom;       // refused at the door from this day (OASIS block), invalid: never
    QDate orderDate;       // the day the record was last stored
    GuestRecord stored;    // the fields as they are encoded, until they are
    quint64 keySeed = 0;   // the key digits of this record's encoding
    QByteArray recordLine; // the stored line, plain ASCII
    quint64 pictureSeed = 0;
};

// Both ends of the range are inclusive: from 1 Jan to 3 Jan gives from.addDays(below(3)), a day
// from 1 to 3 Jan. When the range is empty or a date is invalid, from is returned, or to when from
// is invalid.
QDate randomDay(DemoRandom& random, const QDate& from, const QDate& to) {
    if (!from.isValid() || !to.isValid() || to <= from)
        return from.isValid() ? from : to;
    return from.addDays(random.below(int(from.daysTo(to)) + 1));
}

// Holds references to the options, the sink and the summary, so all three must outlive the
// generator.
class Generator {
public:
    Generator(const DemoOptions& options, const FileSink& sink, DemoSummary& summary)
        : m_opt(options), m_sink(sink), m_summary(summary), m_today(options.today),
          m_yesterday(options.today.addDays(-1)),
          m_dataDir(QStringLiteral("korvalo/DATA/") + options.accountFolder),
          m_keyRandom(DemoRandom::stream(options.seed, StreamKeys)) {}

    // The order is required. makeGuests needs the branch weights and opening days, and
    // encodeGuests needs the stored fields and key seeds that store() set. The writers read the
    // encoded lines, and && stops at the first failed write.
    bool run() {
        makeBranches();
        makeGuests();
        encodeGuests();
        return writeStatic() && writeBranchLists() && writeSettings() && writeGuestData() && writeLogs() &&
               writeMessages();
    }

private:
    bool put(const QString& path, const QByteArray& bytes) { return m_sink(path, bytes); }

    // ---- Branches ---------------------------------------------------------------

    QString newBranchKey(DemoRandom& random) {
        // The 31 characters leave out I, O, Q, 0 and 1. kCount excludes the terminating null.
        static constexpr char16_t kChars[] = u"ABCDEFGHJKLMNPRSTUVWXYZ23456789";
        constexpr int kCount = int(std::size(kChars)) - 1;
        // Draws again until the key is unused. m_usedKeys is shared by regular and ID branches, so
        // all branch keys differ.
        for (;;) {
            QString key;
            for (int i = 0; i < 5; ++i)
                key += QChar(kChars[random.below(kCount)]);
            if (!m_usedKeys.contains(key)) {
                m_usedKeys.insert(key);
                return key;
            }
        }
    }

    void makeBranches() {
        DemoRandom random = DemoRandom::stream(m_opt.seed, StreamBranches);
        const auto towns = branchTowns();
        const auto designations = branchDesignations();
        // The towns in an order of this seed; the first dozen come from the Ruhr and
        // Rhine area, where most of the chain's halls are.
        QList<int> order;
        for (int i = 0; i < int(towns.size()); ++i)
            order.append(i);
        const int region = qMin(12, int(order.size()));
        // Two separate Fisher–Yates shuffles. The first twelve towns stay in front in an order of
        // this seed, and the rest are shuffled among themselves after them.
        for (int i = region - 1; i > 0; --i)
            std::swap(order[i], order[random.below(i + 1)]);
        for (int i = int(order.size()) - 1; i > region; --i)
            std::swap(order[i], order[region + random.below(i - region + 1)]);

        const int n = m_opt.branches;
        QSet<QString> names;
        for (int i = 0; i < n; ++i) {
            Branch b;
            // With more branches than towns the order wraps round, and the repeated names get
            // number suffixes below.
            const Town& town = towns[size_t(order.at(i % order.size()))];
            b.postcode = str(town.postcode);
            b.town = str(town.name);
            QString name = b.town + u' ' + pickText(random, designations);
            int number = 2;
            const QString base = name;
            // A taken name X becomes "X 2", then "X 3", and so on.
            while (names.contains(name))
                name = base + u' ' + QString::number(number++);
            names.insert(name);
            b.name = name;
            b.key = newBranchKey(random);
            // randomDay falls back to 1 Jan 2013 when 800 days ago lies before it.
            b.since = randomDay(random, QDate(2013, 1, 1), m_today.addDays(-800));
            b.weight = 0.5 + random.unit();
            b.oasis = random.chance(0.35);
            b.settingsSection = !random.chance(0.15);
            m_branches.append(b);
        }
        // A hall opened a few months ago, and with enough branches one that has just
        // been added and has neither guests nor settings yet.
        if (n >= 4) {
            // The last branch opened 140 days ago and gets a small share of the guests.
            Branch& fresh = m_branches[n - 1];
            fresh.since = m_today.addDays(-140);
            fresh.weight = 0.2;
        }
        if (n >= 8) {
            // With weight 0, allocateGuests gives this branch no guests whenever the total weight
            // is above zero. It also gets no settings file.
            Branch& empty = m_branches[n - 2];
            empty.since = m_today.addDays(-6);
            empty.weight = 0.0;
            empty.hasSettings = false;
        }

        const auto idNames = idBranchNames();
        // ID branches take the towns that follow the regular ones in the shuffled order. They are
        // always OASIS branches and never receive guests.
        const int idCount = n >= 3 ? 3 : 1;
        for (int i = 0; i < idCount; ++i) {
            Branch b;
            const Town& town = towns[size_t(order.at((n + i) % order.size()))];
            b.postcode = str(town.postcode);
            b.town = str(town.name);
            b.name = b.town + u' ' +
                     str(idNames[size_t((i + random.below(int(idNames.size()))) % idNames.size())]);
            b.key = newBranchKey(random);
            b.since = randomDay(random, QDate(2019, 1, 1), m_today.addDays(-200));
            b.oasis = true;
            m_idBranches.append(b);
        }
        m_summary.branches = int(m_branches.size());
        m_summary.idBranches = int(m_idBranches.size());
    }

    // ---- Guests -----------------------------------------------------------------

    void allocateGuests() {
        // Largest remainder shares: 10 guests over three weights of 1 give 3.33 each, so each
        // branch gets 3 and one is left over. The stable sort keeps branch order among equal
        // remainders, so branch 0 gets the extra guest.
        double total = 0;
        for (const Branch& b : m_branches)
            total += b.weight;
        int assigned = 0;
        QList<std::pair<double, int>> remainders;
        for (int i = 0; i < m_branches.size(); ++i) {
            // When the total weight is 0, every exact share is 0, and the loop below gives one
            // guest each to the first branches until the count is met.
            const double exact = total > 0 ? m_opt.guests * m_branches[i].weight / total : 0.0;
            m_branches[i].guestCount = int(exact);
            assigned += m_branches[i].guestCount;
            remainders.append({exact - int(exact), i});
        }
        std::stable_sort(remainders.begin(), remainders.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; assigned < m_opt.guests && i < remainders.size(); ++i, ++assigned)
            ++m_branches[remainders.at(i).second].guestCount;
    }

    QDate birthDate(DemoRandom& random, const QDate& registered) {
        static constexpr int kAgeFrom[] = {18, 25, 35, 45, 55, 65};
        static constexpr int kAgeTo[] = {24, 34, 44, 54, 64, 82};
        static constexpr int kShare[] = {12, 24, 22, 20, 14, 8};
        // The shares add up to 100. A roll of 40 subtracts 12, then 24, leaving 4, which falls in
        // band 2 and an age from 35 to 44.
        int roll = random.below(100);
        int band = 0;
        while (roll >= kShare[band]) {
            roll -= kShare[band];
            ++band;
        }
        const int age = random.between(kAgeFrom[band], kAgeTo[band]);
        QDate birth = m_today.addYears(-age).addDays(-random.below(365));
        // Nobody under 18 can have been registered.
        const QDate latest = registered.addYears(-18);
        // A birth date later than 18 years before registration is moved to a random day up to 900
        // days before that limit.
        if (birth > latest)
            birth = latest.addDays(-random.below(900));
        if (birth.year() <= 1911)
            birth = QDate(1935, 1, 1).addDays(random.below(3000));
        return birth;
    }

    QString phoneNumber(DemoRandom& random) {
        static constexpr int kPrefixes[] = {151, 152, 157, 159, 160, 162, 163, 170, 171,
                                            172, 173, 174, 175, 176, 177, 178, 179};
        // Gives numbers like "0171 1234567": a mobile prefix, a blank and 7 or 8 digits.
        QString number =
            QStringLiteral("0") + QString::number(kPrefixes[random.below(int(std::size(kPrefixes)))]) + u' ';
        const int digits = random.between(7, 8);
        for (int i = 0; i < digits; ++i)
            number += QChar(u'0' + random.below(10));
        return number;
    }

    // A guest as the operator types it into the editor.
    void fillPerson(DemoRandom& random, Guest& g, const Branch& branch) {
        const auto groups = nameGroups();
        int roll = random.below(1000);
        size_t gi = 0;
        // The group weights are shares out of 1000. A roll left over after all but the last group
        // picks the last group.
        while (gi + 1 < groups.size() && roll >= groups[gi].weight) {
            roll -= groups[gi].weight;
            ++gi;
        }
        const NameGroup& group = groups[gi];
        g.female = random.chance(0.3);
        GuestRecord& r = g.plain;
        QString family = pickText(random, group.family);
        QString birthName;
        if (g.female && random.chance(0.3)) {
            // Married: the family name of the husband, often a German one.
            birthName = family;
            family = random.chance(0.5) ? pickText(random, nameGroups()[0].family)
                                        : pickText(random, group.family);
            // When the husband's name equals the birth name, the birth name is cleared, and
            // store() later fills it from the family name.
            if (family == birthName)
                birthName.clear();
        }
        QString first = pickText(random, g.female ? group.female : group.male);
        if (random.chance(0.06)) {
            const QString second = pickText(random, g.female ? group.female : group.male);
            if (second != first)
                first += u' ' + second;
        }
        r[FieldFamilyName] = family;
        r[FieldFirstNames] = first;
        r[FieldBirthName] = birthName;
        if (random.chance(0.07))
            r[FieldNickname] = pickText(random, nicknames());
        else if (random.chance(0.01))
            r[FieldNickname] = QString(QChar(u'A' + random.below(26))); // a single letter
        const QDate birth = birthDate(random, g.registered);
        // 2% of guests have only a birth year.
        r[FieldBirthDate] = random.chance(0.02) ? QString::number(birth.year()) : formatDate(birth);
        if (!group.birthplaces.empty() && random.chance(0.65))
            r[FieldBirthplace] = pickText(random, group.birthplaces);
        else
            r[FieldBirthplace] = pickText(random, germanBirthplaces());

        // Below 0.70 the guest lives in the branch town, and below 0.98 in a nearby town. From
        // 0.98 to 0.985 there is a street without a town, and above that no address at all.
        const double where = random.unit();
        if (where < 0.70) {
            r[FieldPostcode] = branch.postcode;
            r[FieldTown] = branch.town;
        } else if (where < 0.98) {
            const Town& t = random.pick(nearbyTowns());
            r[FieldPostcode] = str(t.postcode);
            r[FieldTown] = str(t.name);
        }
        if (where < 0.985) {
            r[FieldStreet] = pickText(random, streets());
            const double h = random.unit();
            // 88% of house numbers are plain, 9% carry a letter from a to c, and 2% are ranges
            // such as "12-45". The remaining 1% are left empty.
            if (h < 0.88)
                r[FieldHouseNumber] = QString::number(random.between(1, 180));
            else if (h < 0.97)
                r[FieldHouseNumber] = QString::number(random.between(1, 90)) + QChar(u'a' + random.below(3));
            else if (h < 0.99)
                r[FieldHouseNumber] =
                    QStringLiteral("%1-%2").arg(random.between(2, 40)).arg(random.between(41, 60));
        }

        const double p = random.unit();
        // 20% of guests have a phone number, 9% a preference, 3% both on two lines, and the rest
        // leave the field empty.
        if (p < 0.20)
            r[FieldPhone] = phoneNumber(random);
        else if (p < 0.29)
            r[FieldPhone] = pickText(random, preferences());
        else if (p < 0.32)
            r[FieldPhone] = phoneNumber(random) + kCrLf + pickText(random, preferences());

        const double d = random.unit();
        r[FieldDocument] = d < 0.60   ? QStringLiteral("Personalausweis")
                           : d < 0.75 ? QStringLiteral("Reisepass")
                           : d < 0.83 ? QString::fromUtf16(u"Führerschein")
                           : d < 0.87 ? QStringLiteral("Einreisedokument")
                                      : QString();
        if (random.chance(0.12)) {
            static constexpr char16_t kHex[] = u"0123456789ABCDEF";
            QString chip;
            for (int i = 0; i < 10; ++i)
                chip += QChar(kHex[random.below(16)]);
            r[FieldChipCard] = chip;
        }
        // Runs over the fields from FieldFamilyName to FieldHouseNumber in their enum order, so
        // the initials come from the tidied names.
        for (int f = FieldFamilyName; f <= FieldHouseNumber; ++f)
            r[f] = capitalised(r[f]);
        g.initials = QString(r[FieldFirstNames].left(1) + r[FieldFamilyName].left(1)).toUpper();
    }

    void fillInternal(DemoRandom& random, Guest& g, const Branch& branch) {
        static constexpr const char16_t* kRoles[] = {u"Servicetechniker Automaten", u"Aufsicht Spätschicht",
                                                     u"Reinigungsdienst", u"Bezirksleitung"};
        GuestRecord& r = g.plain;
        const NameGroup& german = nameGroups()[0];
        g.female = random.chance(0.5);
        r[FieldFamilyName] = pickText(random, german.family);
        r[FieldFirstNames] = pickText(random, g.female ? german.female : german.male);
        // An internal contact: the birth date is the day of registration.
        r[FieldBirthDate] = formatDate(g.registered);
        r[FieldBirthplace] = QStringLiteral("INTERN");
        r[FieldBirthName] = QStringLiteral("INTERN");
        r[FieldPostcode] = branch.postcode;
        r[FieldTown] = branch.town;
        // The role comes first, followed by the number, e.g. "Reinigungsdienst 0171 1234567".
        r[FieldPhone] = capitalised(pickText(random, std::span<const char16_t* const>(kRoles)) + u' ' +
                                    phoneNumber(random));
        g.internal = true;
        g.initials = QString(r[FieldFirstNames].left(1) + r[FieldFamilyName].left(1)).toUpper();
    }

    void setBlock(DemoRandom& random, Guest& g, Block block) {
        GuestRecord& r = g.plain;
        g.fourParts = block != Block::None;
        // lastStart is yesterday, or the registration day when that is later, so a block never
        // starts before registration.
        const QDate lastStart = m_yesterday < g.registered ? g.registered : m_yesterday;
        auto startBefore = [&](const QDate& limit) {
            // startBefore picks a day from registration to the earlier of limit and lastStart. It
            // returns the registration day when limit lies before it.
            const QDate to = limit.isValid() && limit < lastStart ? limit : lastStart;
            return randomDay(random, g.registered, to < g.registered ? g.registered : to);
        };
        switch (block) {
        case Block::None:
            return;
        case Block::Lifted:
            g.kind = 0;
            g.blockStart = startBefore({});
            return;
        case Block::Kind1:
        case Block::Kind2:
            g.kind = block == Block::Kind1 ? 1 : 2;
            if (random.chance(0.3))
                g.blockEnd = m_today.addDays(random.between(-400, 700));
            if (random.chance(0.9))
                r[FieldBlockReason] = pickText(random, houseBanReasons());
            break;
        case Block::Kind3:
            g.kind = 3;
            if (random.chance(0.6))
                g.blockEnd = m_today.addDays(random.between(-500, 1100));
            if (random.chance(0.8))
                r[FieldBlockReason] = pickText(random, selfExclusionReasons());
            break;
        case Block::Kind4:
            g.kind = 4;
            if (random.chance(0.25))
                r[FieldBlockReason] = pickText(random, thirdPartyReasons());
            break;
        case Block::Kind5:
            g.kind = 5;
            if (random.chance(0.85))
                g.blockEnd = m_today.addDays(random.between(-300, 240));
            break;
        }
        // An end on or before registration is moved 30 to 400 days after registration.
        if (g.blockEnd.isValid() && g.blockEnd <= g.registered)
            g.blockEnd = g.registered.addDays(random.between(30, 400));
        // With an end, the start lies at least 20 to 365 days before it, where registration
        // allows.
        g.blockStart = g.blockEnd.isValid() ? startBefore(g.blockEnd.addDays(-random.between(20, 365)))
                                            : startBefore({});
        // The kind 5 reason is written after the end is settled so that it names the final date;
        // setEnd rewrites it if the end changes.
        if (g.kind == 5) {
            r[FieldBlockReason] =
                g.blockEnd.isValid()
                    ? QStringLiteral("Spielpause - selbst ausgesprochen - bis ") + formatDate(g.blockEnd)
                    : QStringLiteral("Spielpause - selbst ausgesprochen - ");
        }
    }

    Block randomBlock(DemoRandom& random) {
        const double b = random.unit();
        // The thresholds are cumulative: 1.5% kind 1, 1% kind 2, 2.5% kind 3, 1% kind 4, 2.5% kind
        // 5, 1% lifted and 90.5% no block.
        return b < 0.015   ? Block::Kind1
               : b < 0.025 ? Block::Kind2
               : b < 0.050 ? Block::Kind3
               : b < 0.060 ? Block::Kind4
               : b < 0.085 ? Block::Kind5
               : b < 0.095 ? Block::Lifted
                           : Block::None;
    }

    QString statusOf(const Guest& g, const Branch& branch) const {
        // Example: kind 3 with no end gives <date>;<key>;3;- when the status has four parts.
        QString status = formatDate(g.registered) + u';' + branch.key + u';' + QString::number(g.kind);
        if (g.fourParts)
            status += u';' + (g.blockEnd.isValid() ? formatDate(g.blockEnd) : QStringLiteral("-"));
        return status;
    }

    // Creating the record as the editor does, then storing it: escape, birth name,
    // index number, status, placeholders, encoding.
    bool store(Guest& g, const Branch& branch, QSet<QString>& indexes) {
        GuestRecord r = g.plain;
        // The reason is escaped for storage before Escape_Fields runs on the whole record.
        r[FieldBlockReason] = storedReason(r[FieldBlockReason]);
        Escape_Fields(r);
        // The birth name is filled in before Make_IndexNumber, so the number comes from the record
        // as it is stored.
        if (r[FieldBirthName].isEmpty())
            r[FieldBirthName] = r[FieldFamilyName];
        r[FieldIndex] = Make_IndexNumber(r);
        // Returns before anything is recorded or drawn from m_keyRandom, so a refused attempt
        // leaves the key stream untouched.
        if (indexes.contains(r[FieldIndex]))
            return false; // the console refuses a duplicate; the caller changes the guest
        indexes.insert(r[FieldIndex]);
        r[FieldStatus] = statusOf(g, branch);
        // A town, street or postcode shorter than 2 characters becomes "xy". A house number gets
        // "xy" appended instead: "7" becomes "7xy" and an empty one becomes "xy".
        for (int f : {FieldTown, FieldStreet, FieldPostcode}) {
            if (r[f].size() < 2)
                r[f] = QStringLiteral("xy");
        }
        if (r[FieldHouseNumber].size() < 2)
            r[FieldHouseNumber] += QStringLiteral("xy");
        g.index = r[FieldIndex];
        g.listIndex = listForm(g.index);
        g.indexBytes = toCp1252(g.listIndex);
        g.stored = std::move(r);
        // Key seeds are drawn only for stored guests, one each in guest order, so every record's
        // key digits depend only on that order.
        g.keySeed = m_keyRandom.next();
        return true;
    }

    void makeGuests() {
        allocateGuests();
        m_guests.reserve(m_opt.guests);
        DemoRandom random = DemoRandom::stream(m_opt.seed, StreamGuests);
        int largest = 0;
        // On a tie the branch with the lower index stays the largest.
        for (int i = 1; i < m_branches.size(); ++i) {
            if (m_branches[i].guestCount > m_branches[largest].guestCount)
                largest = i;
        }
        // Guests of the largest branch that show every kind of block and the edge
        // cases of the block lists.
        const QList<Block> scenarios = {Block::Kind1, Block::Kind2, Block::Kind3, Block::Kind4, Block::Kind5,
                                        Block::Kind5, Block::Kind5, Block::Kind3, Block::Lifted};

        for (int bi = 0; bi < m_branches.size(); ++bi) {
            Branch& branch = m_branches[bi];
            // Index numbers are checked for duplicates within one branch only.
            QSet<QString> indexes;
            const QDate firstDay = branch.since < m_yesterday ? branch.since : m_yesterday;
            for (int j = 0; j < branch.guestCount; ++j) {
                Guest g;
                g.branch = bi;
                g.pictureSeed = random.next();
                g.registered = randomDay(random, firstDay, m_yesterday);
                const bool scenario = bi == largest && j < scenarios.size();
                // About 2% of guests repeat an earlier guest. The repeat is taken only when that
                // guest is not internal and is from another branch; otherwise a new person is
                // made.
                const bool again = !scenario && !m_guests.isEmpty() && random.chance(0.02);
                if (again) {
                    // Registered before in another hall of the chain: the same person.
                    const Guest& before = m_guests.at(random.below(int(m_guests.size())));
                    if (!before.internal && before.branch != bi) {
                        g.plain = before.plain;
                        // The repeat registers no earlier than the first registration; the copied
                        // block reason is cleared.
                        if (g.registered < before.registered)
                            g.registered = randomDay(random, before.registered, m_yesterday);
                        g.plain[FieldBlockReason].clear();
                        g.initials = before.initials;
                        g.female = before.female;
                    } else {
                        fillPerson(random, g, branch);
                    }
                } else if (!scenario && (random.chance(0.004) || (bi == largest && j == scenarios.size()))) {
                    fillInternal(random, g, branch);
                } else {
                    fillPerson(random, g, branch);
                }
                if (scenario) {
                    // Scenario guests register at least 400 days ago, or on the branch's first day
                    // if it is newer, and get a birth date that fits that day.
                    g.registered =
                        randomDay(random, firstDay,
                                  m_today.addDays(-400) < firstDay ? firstDay : m_today.addDays(-400));
                    g.plain[FieldBirthDate] = formatDate(birthDate(random, g.registered));
                    setBlock(random, g, scenarios.at(j));
                    // Scenario 4 ends in 90 days, 5 ends today, 6 ended yesterday and 7 ended 200
                    // days ago. countBlock counts 5 as in force and 6 as expired.
                    if (j == 4)
                        setEnd(g, m_today.addDays(90));
                    else if (j == 5)
                        setEnd(g, m_today); // still in force today
                    else if (j == 6)
                        setEnd(g, m_yesterday); // ended yesterday
                    else if (j == 7)
                        setEnd(g, m_today.addDays(-200));
                    if (j == 0) {
                        // One-letter fields.
                        g.plain[FieldNickname] = QStringLiteral("K");
                        g.plain[FieldHouseNumber] = QStringLiteral("7");
                    } else if (j == 8) {
                        // No address known, two lines of notes.
                        for (int f : {FieldPostcode, FieldTown, FieldStreet, FieldHouseNumber})
                            g.plain[f].clear();
                        g.plain[FieldPhone] =
                            phoneNumber(random) + kCrLf + QStringLiteral("Kommt Nur Am Wochenende");
                    }
                } else if (!g.internal) {
                    setBlock(random, g, randomBlock(random));
                    // About 1.5% of unblocked guests are refused through OASIS from some day on,
                    // without a block of their own.
                    if (g.kind == 0 && !g.fourParts && random.chance(0.015))
                        g.oasisFrom = randomDay(random, g.registered, m_yesterday);
                }
                if (g.internal && g.plain[FieldBirthDate].size() == 10)
                    g.plain[FieldBirthDate] = formatDate(g.registered);
                int attempt = 0;
                // Each refusal moves the birth date 1 to 30 days earlier, or draws a new one when
                // the field does not parse as a date. After 51 refused attempts the guest is left
                // out and not counted.
                while (!store(g, branch, indexes) && attempt++ < 50) {
                    // Same letters and birth date as a guest of this branch: another day.
                    const QDate b = parseDate(g.plain[FieldBirthDate]);
                    const QDate base = b.isValid() ? b : birthDate(random, g.registered);
                    g.plain[FieldBirthDate] = formatDate(base.addDays(-1 - random.below(30)));
                }
                if (g.index.isEmpty())
                    continue;
                // Blocked guests are stored on the day their block started and others on their
                // registration day; writeGuestData orders each data file by this date.
                g.orderDate = g.fourParts && g.blockStart.isValid() ? g.blockStart : g.registered;
                countBlock(g);
                // The index recorded is the guest's position in m_guests after the append.
                branch.guests.append(int(m_guests.size()));
                m_guests.append(std::move(g));
            }
        }
    }

    // Encode_Record for every guest. The work is shared among the processor cores;
    // each record draws its key digits from a generator of its own, so the result does
    // not depend on how the work is shared.
    void encodeGuests() {
        const qsizetype n = m_guests.size();
        const qsizetype cores = qMax(1, QThread::idealThreadCount());
        // At least 250 guests per thread. With 1000 guests and 8 cores, 4 threads run: this one
        // takes [0, 250) and the workers take [250, 500), [500, 750) and [750, 1000).
        const int threads = int(qMin(cores, qMax<qsizetype>(1, n / 250)));
        Guest* guests = m_guests.data(); // detached here, once, not from the worker threads
        auto encodeRange = [this, guests](qsizetype from, qsizetype to) {
            // Each thread writes only its own range of guests and only reads m_opt and m_branches.
            for (qsizetype i = from; i < to; ++i) {
                Guest& g = guests[i];
                DemoRandom random(g.keySeed);
                DemoKeyDigits keys(random);
                g.recordLine =
                    Encode_Record(g.stored, m_opt.accountId, m_branches.at(g.branch).key, m_today, keys)
                        .recordLine.toLatin1();
                // stored is emptied once the line exists; no later step reads it.
                g.stored = GuestRecord();
            }
        };
        std::vector<std::thread> workers;
        for (int t = 1; t < threads; ++t)
            workers.emplace_back(encodeRange, n * t / threads, n * (t + 1) / threads);
        encodeRange(0, n / threads);
        for (std::thread& w : workers)
            w.join();
    }

    void setEnd(Guest& g, const QDate& end) {
        g.blockEnd = end;
        // When the start is not before the new end, it moves to 60 days before the end, but not
        // earlier than registration.
        if (g.blockStart >= end)
            g.blockStart = end.addDays(-60) < g.registered ? g.registered : end.addDays(-60);
        if (g.blockStart > m_yesterday)
            g.blockStart = m_yesterday;
        if (g.kind == 5)
            g.plain[FieldBlockReason] =
                QStringLiteral("Spielpause - selbst ausgesprochen - bis ") + formatDate(end);
    }

    void countBlock(const Guest& g) {
        ++m_summary.records;
        ++m_summary.perKind[size_t(g.kind)];
        if (g.kind == 0)
            return;
        // An end date counts as expired only from the day after it, so a block ending today is
        // still in force. A block with no end is always in force, and lifted blocks are counted
        // only under kind 0.
        if (g.blockEnd.isValid() && m_today >= g.blockEnd.addDays(1))
            ++m_summary.blockedExpired;
        else
            ++m_summary.blockedInForce;
    }

    // ---- Files ------------------------------------------------------------------

    bool writeStatic() {
        // The accounts line is the account id, three dashes and the folder.
        const QString accounts = m_opt.accountId + QStringLiteral("---") + m_opt.accountFolder;
        // Seven fields: no passwords, the portal address, no global OASIS login.
        const QString mainIni = QStringLiteral(",,,") + m_opt.oasisAddress + QStringLiteral(",,,");
        // The portal pages are written first, and the first refused write stops everything.
        for (const auto& [path, bytes] : demoPortalPages()) {
            if (!put(path, bytes))
                return false;
        }
        return put(QStringLiteral("accounts.ini"), lines({accounts})) &&
               put(QStringLiteral("korvalo/oasis2.ini"), demoOasisMap()) &&
               put(QStringLiteral("korvalo/update/main_n.ini"), toCp1252(m_opt.versionTag)) &&
               put(m_dataDir + QStringLiteral("/main.ini"), toCp1252(mainIni));
    }

    static QString entryLine(const Branch& b) {
        // Gives "postcode---name---key---date" with every blank written as %20.
        return blanksEscaped(b.postcode + QStringLiteral("---") + b.name + QStringLiteral("---") + b.key +
                             QStringLiteral("---") + formatDate(b.since));
    }

    bool writeBranchLists() {
        QStringList regular;
        for (const Branch& b : m_branches)
            regular.append(entryLine(b));
        QStringList id;
        for (const Branch& b : m_idBranches)
            id.append(entryLine(b));
        return put(m_dataDir + QStringLiteral("/flics.ini"), lines(regular)) &&
               put(m_dataDir + QStringLiteral("/flicsID.ini"), lines(id));
    }

    bool writeSettings() {
        DemoRandom random = DemoRandom::stream(m_opt.seed, StreamSettings);
        // A single stream and key source serve all branches, so skipping a branch without settings
        // draws nothing for it.
        DemoKeyDigits keys(random);
        auto bit = [&](double p) { return random.chance(p) ? QStringLiteral("1") : QStringLiteral("0"); };
        for (int i = 0; i < m_branches.size(); ++i) {
            const Branch& b = m_branches[i];
            if (!b.hasSettings)
                continue;
            const bool winBlock = random.chance(0.4);
            // A braced list evaluates its elements left to right, so the random draws happen in
            // the order written. With winBlock set, automin and noclose draw nothing, which shifts
            // later draws.
            QStringList items = {
                QStringLiteral("[clients]"),
                QStringLiteral("Fset=") + bit(0.2),
                QStringLiteral("LocalBlock=") + bit(0.3),
                QStringLiteral("COVIDLOG=") + bit(0.1),
                QStringLiteral("OASIS=") + (b.oasis ? QStringLiteral("1") : QStringLiteral("0")),
                QStringLiteral("OASISUser=") +
                    (b.oasis
                         ? Encode_Setting(SettingBranchOasisUser, QStringLiteral("BST") + b.postcode, keys)
                         : QString()),
                QStringLiteral("OASISpwd="),
                QStringLiteral("OASISUserNr=00") + QString::number(1 + random.below(3)),
                QStringLiteral("OASISSite=") + (b.oasis ? m_opt.oasisAddress : QString()),
                QStringLiteral("L5=") + bit(0.8),
                QStringLiteral("win=1"),
                QStringLiteral("automin=") + (winBlock ? QStringLiteral("0") : bit(0.3)),
                QStringLiteral("nomin=") + (winBlock ? QStringLiteral("1") : QStringLiteral("0")),
                QStringLiteral("winb=") + (winBlock ? QStringLiteral("1") : QStringLiteral("0")),
                QStringLiteral("noclose=") + (winBlock ? QStringLiteral("1") : bit(0.5)),
                QStringLiteral("K2=") + bit(0.3),
                QStringLiteral("fa=") + bit(0.2),
                QStringLiteral("pass="),
            };
            if (b.settingsSection) {
                items += {
                    QStringLiteral("[settings]"),
                    QStringLiteral("R1=0"),
                    QStringLiteral("R2=0"),
                    QStringLiteral("R2S=3"),
                    QStringLiteral("Ra=") + bit(0.5),
                    QStringLiteral("I1=0"),
                    QStringLiteral("I2=0"),
                    QStringLiteral("CG=") + bit(0.5),
                    QStringLiteral("CGIP=192.168.%1.%2")
                        .arg(random.between(0, 20))
                        .arg(random.between(20, 250)),
                    QStringLiteral("CGP1=80"),
                    QStringLiteral("CGP2=4550"),
                    QStringLiteral("CGP3=5550"),
                    QStringLiteral("CGCam=") + QString::number(1 + random.below(4)),
                    QStringLiteral("CGUser="),
                    QStringLiteral("CGpwd="),
                    QStringLiteral("RIP=") + QString::number(random.between(0, 20)),
                    QStringLiteral("RP=85"),
                    QStringLiteral("R1S=") + QString::number(random.between(2, 5)),
                    QStringLiteral("FPaktiv=1"),
                };
            }
            // The items are joined by commas into one line, and the file is named x<key>.ini.
            if (!put(m_dataDir + QStringLiteral("/x") + b.key + QStringLiteral(".ini"),
                     toCp1252(items.join(u','))))
                return false;
        }
        for (int i = 0; i < m_idBranches.size(); ++i) {
            const Branch& b = m_idBranches[i];
            const QStringList items = {
                QStringLiteral("[clients]"),
                (i == 1 ? QStringLiteral("LOG=") : QStringLiteral("log=")) + bit(0.6),
                QStringLiteral("OASIS=1"),
                QStringLiteral("OASISUser=") +
                    Encode_Setting(SettingBranchOasisUser, QStringLiteral("ID") + b.postcode, keys),
                QStringLiteral("OASISpwd="),
                QStringLiteral("OASISUserNr=001"),
                QStringLiteral("OASISSite=") + m_opt.oasisAddress,
                QStringLiteral("OASISs=") + bit(0.5),
                QStringLiteral("FullS=") + bit(0.3),
                QStringLiteral("win=1"),
                QStringLiteral("pass="),
            };
            if (!put(m_dataDir + QStringLiteral("/x") + b.key + QStringLiteral(".ini"),
                     toCp1252(items.join(u','))))
                return false;
        }
        return true;
    }

    bool writeGuestData() {
        DemoRandom random = DemoRandom::stream(m_opt.seed, StreamPictures);
        for (const Branch& b : m_branches) {
            QList<int> order = b.guests;
            // Guests are sorted by orderDate; the stable sort keeps registration order within a
            // day.
            std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
                return m_guests.at(x).orderDate < m_guests.at(y).orderDate;
            });
            QByteArray data;
            data.reserve(order.size() * 700);
            QDate last = b.since;
            for (int gi : order) {
                const Guest& g = m_guests.at(gi);
                data += g.recordLine;
                data += "\r\n";
                if (g.orderDate > last)
                    last = g.orderDate;
            }
            // The timestamp day is the latest stored day, no earlier than the opening day and no
            // later than yesterday.
            if (last > m_yesterday)
                last = m_yesterday;
            if (!put(m_dataDir + QStringLiteral("/data/") + b.key + QStringLiteral(".ini"), data))
                return false;
            const QDateTime changed(last, QTime(random.between(8, 22), random.below(60), random.below(60)));
            if (!put(m_dataDir + QStringLiteral("/timestamp/") + b.key + QStringLiteral(".ini"),
                     toCp1252(blanksEscaped(formatDateTime(changed)))))
                return false;
        }
        // About a third of the guests have a picture, some also one of the ID card. The
        // console looks for them under the index number as the loaded guest shows it,
        // every token turned back into its letter.
        QSet<QString> drawn;
        for (const Guest& g : m_guests) {
            // Both chances are drawn for every guest, even one that is skipped, so one guest's
            // draws never shift another's.
            const bool wanted = random.chance(0.33);
            const bool viz = random.chance(0.25);
            // drawn keeps an index number that occurs in several branches, such as a repeated
            // guest, from getting a second picture.
            if (!wanted || g.internal || drawn.contains(g.index))
                continue;
            drawn.insert(g.index);
            m_summary.pictures.append(
                {decodeTokens(g.listIndex, TokenRows::All), g.initials, g.pictureSeed, g.female, viz});
        }
        return true;
    }

    // Whether the guest is turned away at the door on that day.
    bool refusedOn(const Guest& g, const QDate& day) const {
        // An OASIS refusal applies from its day on, whatever the kind.
        if (g.oasisFrom.isValid() && day >= g.oasisFrom)
            return true;
        if (g.kind == 0 || !g.blockStart.isValid() || day < g.blockStart)
            return false;
        // A block is active from its start through its end day inclusive, and forever when it has
        // no end. Lifted blocks have kind 0 and never refuse.
        return !g.blockEnd.isValid() || day <= g.blockEnd;
    }

    bool writeLogs() {
        DemoRandom random = DemoRandom::stream(m_opt.seed, StreamLogs);
        static constexpr double kWeekday[] = {0.8, 0.85, 0.9, 1.0, 1.3, 1.45, 1.05};
        static constexpr int kHourWeight[] = {4, 1, 0, 0,  0,  0,  1,  2,  3,  4,  5,  6,
                                              7, 8, 9, 10, 11, 13, 14, 15, 15, 13, 10, 7};
        // The hour weights add up to 158. Hours 2 to 5 weigh 0 and are never drawn.
        int hourTotal = 0;
        for (int w : kHourWeight)
            hourTotal += w;
        // Logs cover the thirteen months before this one and the current month, with days only up
        // to yesterday.
        const QDate firstMonth = QDate(m_today.year(), m_today.month(), 1).addMonths(-13);
        // In the month before this one the first hall also sees two guests of another
        // hall now and then (their names are not in its guest list).
        const QDate visitedMonth = firstMonth.addMonths(12);
        const QList<int> fromElsewhere =
            guestsOfAnotherBranch(m_branches.isEmpty() ? QString() : m_branches.first().key);

        for (const Branch& b : m_branches) {
            // The guests who come to the door, in order of registration.
            QList<int> visitors;
            for (int gi : b.guests) {
                if (!m_guests.at(gi).internal)
                    visitors.append(gi);
            }
            std::stable_sort(visitors.begin(), visitors.end(), [&](int x, int y) {
                return m_guests.at(x).registered < m_guests.at(y).registered;
            });
            if (visitors.isEmpty())
                continue;
            // About one in twelve registered guests comes on a day; a small hall sees
            // a guest now and then, a large one at most 40 a day.
            const double perDay = qBound(0.25, visitors.size() / 12.0, 40.0);

            for (QDate month = firstMonth; month <= m_today; month = month.addMonths(1)) {
                QByteArray file;
                file.reserve(qsizetype(perDay * 1.3 * 31 * 40));
                qint64 count = 0;
                for (QDate day = month; day.month() == month.month() && day <= m_yesterday;
                     day = day.addDays(1)) {
                    if (day < b.since)
                        continue;
                    qsizetype eligible = 0;
                    {
                        // Visitors are sorted by registration, so the guests registered on or
                        // before the day form a prefix. upper_bound finds its end and eligible is
                        // its length.
                        auto it = std::upper_bound(
                            visitors.cbegin(), visitors.cend(), day,
                            [&](const QDate& d, int gi) { return d < m_guests.at(gi).registered; });
                        eligible = it - visitors.cbegin();
                    }
                    if (eligible == 0)
                        continue;
                    // Monday weighs 0.8 and Saturday 1.45. The added unit() makes the truncation
                    // round up at random, so a hall with 0.25 guests a day still sees someone now
                    // and then.
                    const int checks =
                        int(perDay * kWeekday[day.dayOfWeek() - 1] * (0.75 + 0.5 * random.unit()) +
                            random.unit());
                    QList<std::pair<int, int>> entries; // seconds of the day, guest
                    entries.reserve(checks);
                    for (int c = 0; c < checks; ++c) {
                        int gi = pickVisitor(random, visitors, eligible);
                        // Blocked guests seldom try; most of them stay away.
                        if (refusedOn(m_guests.at(gi), day) && random.chance(0.75))
                            gi = pickVisitor(random, visitors, eligible);
                        int roll = random.below(hourTotal);
                        int hour = 0;
                        // A roll of 4 passes hour 0 with its weight of 4, leaving 0, which lands
                        // in hour 1.
                        while (roll >= kHourWeight[hour]) {
                            roll -= kHourWeight[hour];
                            ++hour;
                        }
                        entries.append({hour * 3600 + random.below(3600), gi});
                    }
                    // The addresses of the branches are compared because the loop runs over
                    // references to the list.
                    if (&b == &m_branches.first() && month == visitedMonth && day.day() % 4 == 0) {
                        for (int gi : fromElsewhere)
                            entries.append({(17 + random.below(5)) * 3600 + random.below(3600), gi});
                    }
                    // Sorted by time of day; the stable sort keeps draw order for equal seconds.
                    std::stable_sort(entries.begin(), entries.end(),
                                     [](const auto& x, const auto& y) { return x.first < y.first; });
                    const QByteArray date = formatDate(day).toLatin1();
                    for (const auto& [seconds, gi] : entries) {
                        const Guest& g = m_guests.at(gi);
                        // Besides blocked guests, about 0.4% of admissions are refused at random.
                        const bool refused = refusedOn(g, day) || random.chance(0.004);
                        file += g.indexBytes;
                        file += '_';
                        file += date;
                        file += '_';
                        appendTwo(file, seconds / 3600);
                        file += ':';
                        appendTwo(file, seconds / 60 % 60);
                        file += ':';
                        appendTwo(file, seconds % 60);
                        // Each line reads index_date_HH:MM:SS_1 when admitted or _0 when refused.
                        file += refused ? "_0\r\n" : "_1\r\n";
                        ++count;
                    }
                }
                // Months without any line get no file. The month in the name is not zero-padded.
                if (count == 0)
                    continue;
                const QString name =
                    QStringLiteral("/log/%1_%2_%3.ini").arg(month.year()).arg(month.month()).arg(b.key);
                if (!put(m_dataDir + name, file))
                    return false;
                ++m_summary.logFiles;
                m_summary.logLines += count;
            }
        }
        return true;
    }

    // Two guests who come to the door of a hall other than branchKey's.
    QList<int> guestsOfAnotherBranch(const QString& branchKey) const {
        QList<int> guests;
        for (const Branch& other : m_branches) {
            if (other.key == branchKey)
                continue;
            for (int gi : other.guests) {
                const Guest& g = m_guests.at(gi);
                // Takes up to two unblocked, non-internal guests from the first other branch that
                // has any.
                if (!g.internal && g.kind == 0 && !g.oasisFrom.isValid() && guests.size() < 2)
                    guests.append(gi);
            }
            if (!guests.isEmpty())
                break;
        }
        return guests;
    }

    static void appendTwo(QByteArray& out, int value) {
        // value must be between 0 and 99: 7 becomes "07".
        out += char('0' + value / 10);
        out += char('0' + value % 10);
    }

    // Regulars come far more often than the others.
    static int pickVisitor(DemoRandom& random, const QList<int>& visitors, qsizetype eligible) {
        const int n = int(eligible);
        if (random.chance(0.55))
            return visitors.at(random.below(qMax(1, n / 8)));
        return visitors.at(random.below(n));
    }

    QString messageName(const QDateTime& at, const QString& recipient) const {
        // Gives year_month_day_hour:minute_ followed by the recipient, with no zero padding.
        return QStringLiteral("%1_%2_%3_%4:%5_")
                   .arg(at.date().year())
                   .arg(at.date().month())
                   .arg(at.date().day())
                   .arg(at.time().hour())
                   .arg(at.time().minute()) +
               recipient;
    }

    // A guest of the branch with a block in force whose index number the message
    // center can search for (24 letters and digits).
    QString blockedIndexOf(const Branch& b) const {
        for (int gi : b.guests) {
            const Guest& g = m_guests.at(gi);
            // Skips unblocked guests, index numbers that are not 24 characters long, and blocks
            // that ended before today. Blocks with no end or ending today or later are kept.
            if (g.kind == 0 || g.listIndex.size() != 24 || (g.blockEnd.isValid() && g.blockEnd < m_today))
                continue;
            bool plain = true;
            for (QChar c : g.listIndex)
                plain = plain && c.unicode() < 128 && c.isLetterOrNumber();
            if (plain)
                return g.listIndex;
        }
        // Empty when no guest fits; the two messages about a blocked guest are then left out.
        return {};
    }

    bool writeMessages() {
        DemoRandom random = DemoRandom::stream(m_opt.seed, StreamMessages);
        if (m_branches.isEmpty())
            return true;
        auto when = [&](int daysAgo) {
            // The time lies between 8:00 and 22:59 with seconds at zero.
            return QDateTime(m_today.addDays(-daysAgo), QTime(random.between(8, 22), random.below(60)));
        };
        auto body = [](const QString& text) { return toCp1252(blanksEscaped(messageSafe(text))); };
        const Branch& first = m_branches.first();
        // With only one branch, the second branch is the first one.
        const Branch& second = m_branches.at(qMin<qsizetype>(1, m_branches.size() - 1));
        const QString searchable = blockedIndexOf(first);

        struct Message {
            int daysAgo;
            const Branch* to; // nothing: to the head office
            QString text;
        };
        QList<Message> messages = {
            {12, nullptr,
             QStringLiteral("Guten Morgen,_Automat 5 ist seit gestern defekt, der Techniker ist "
                            "informiert._Gruß Team ") +
                 first.town},
            {6, nullptr,
             QStringLiteral("Bitte neue Ausweisleser bestellen, der alte liest keine Reisepässe mehr.")},
            {2, nullptr, QStringLiteral("Schichtplan für nächste Woche ist hochgeladen._Danke!")},
            {9, &second, QStringLiteral("Bitte ab Montag die neuen Aushänge zum Spielerschutz verwenden.")},
            {4, &first, QStringLiteral("Erinnerung: Schulung Sozialkonzept am Mittwoch um 10 Uhr im Büro.")},
        };
        if (!searchable.isEmpty()) {
            messages.append({1, nullptr,
                             QStringLiteral("Gast mit Sperre wollte heute rein: ") + searchable +
                                 QStringLiteral("_Bitte in allen Filialen prüfen.")});
            messages.append({3, &first,
                             QStringLiteral("Gast ") + searchable +
                                 QStringLiteral(" ist gesperrt - bitte besonders aufmerksam sein.")});
        }
        QSet<QString> names;
        for (const Message& m : messages) {
            QDateTime at = when(m.daysAgo);
            // A branch recipient is its label with dashes, an underscore and its key; the head
            // office is MAIN_0_.
            const QString recipient = m.to ? QString(m.to->label()).replace(u' ', u'-') + u'_' + m.to->key
                                           : QStringLiteral("MAIN_0_");
            QString name = messageSafe(messageName(at, recipient));
            // On a clash the message moves one minute later until its name is unique.
            while (names.contains(name)) {
                at = at.addSecs(60);
                name = messageSafe(messageName(at, recipient));
            }
            names.insert(name);
            if (!put(m_dataDir + QStringLiteral("/mess/") + name + QStringLiteral(".ini"), body(m.text)))
                return false;
            ++m_summary.messages;
        }
        return true;
    }

    const DemoOptions& m_opt;
    const FileSink& m_sink;
    DemoSummary& m_summary;
    const QDate m_today;
    const QDate m_yesterday;
    const QString m_dataDir;
    // Drawn once per stored guest in store() order; encodeGuests seeds each record's key digits
    // from these draws.
    DemoRandom m_keyRandom;
    // Shared by regular and ID branches, so no two branches of either kind get the same key.
    QSet<QString> m_usedKeys;
    QList<Branch> m_branches;
    QList<Branch> m_idBranches;
    QList<Guest> m_guests;
};

} // namespace

// The summary is filled even when a write fails, and summary may be null.
bool generateDemo(const DemoOptions& options, const FileSink& sink, DemoSummary* summary) {
    DemoSummary local;
    Generator generator(options, sink, local);
    const bool ok = generator.run();
    if (summary)
        *summary = std::move(local);
    return ok;
}

} // namespace korvalo::demo
