/*
 * Defines the journal's line format: an entry is one JSON object with members in a fixed order,
 * hashed with SHA-256, with the hash appended as the last member. Each entry names the hash of the
 * line before it in prev. Two tables map the enumerations to the ids stored in the file and to
 * German labels. canonicalBytes builds the bytes by hand so the order and escaping never vary, and
 * lineFor hashes them and adds the hash. parseLine reads a line through QJsonDocument and
 * recomputes the hash over the bytes as they stand. pairRecords joins entries with the later lines
 * that complete them.
 */
#include "journal/journal_entry.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace korvalo::journal {

namespace {

// A value of an enumeration with its stable id (in the file) and its German label.
template <typename E> struct Named {
    E value;
    const char16_t* id;
    const char16_t* label;
};

// The ids are what gets written and parsed back. A line whose action id is not in this table is
// read as an incomplete entry.
const Named<Action> kActions[] = {
    {Action::Create, u"anlegen", u"Angelegt"},
    {Action::Change, u"aendern", u"Geändert"},
    {Action::Delete, u"loeschen", u"Gelöscht"},
    {Action::BlockEntry, u"sperre", u"Sperre eingetragen"},
    {Action::BlockLift, u"entsperren", u"Sperre aufgehoben"},
    {Action::OutboxSend, u"postausgang", u"Aus dem Postausgang gesendet"},
    {Action::OasisJob, u"oasis", u"OASIS-Auftrag"},
    {Action::UploadMainIni, u"main-ini", u"main.ini hochgeladen"},
    {Action::UploadBranchSettings, u"filialeinstellungen", u"Filialeinstellungen hochgeladen"},
    {Action::UploadHeadOfficeSettings, u"zentraleinstellungen", u"Zentraleinstellungen hochgeladen"},
    {Action::MessageSent, u"nachricht-gesendet", u"Nachricht gesendet"},
    {Action::MessageDeleted, u"nachricht-geloescht", u"Nachricht gelöscht"},
    {Action::ReportCreated, u"auskunft", u"Auskunft erstellt"},
};

const Named<Outcome> kOutcomes[] = {
    {Outcome::Pending, u"offen", u"offen"},
    {Outcome::Ok, u"ok", u"erledigt"},
    {Outcome::InOutbox, u"postausgang", u"wartet im Postausgang"},
    {Outcome::Refused, u"abgelehnt", u"abgelehnt"},
    {Outcome::Cancelled, u"abgebrochen", u"abgebrochen"},
    {Outcome::Failed, u"fehlgeschlagen", u"fehlgeschlagen"},
};

// Used both to append the hash in lineFor and to find it again at the end of a line in parseLine.
const QByteArray kHashMember = QByteArrayLiteral(",\"hash\":\"");
// The length of a SHA-256 digest written as hex.
constexpr qsizetype kHexDigits = 64;

// Escapes byte by byte over UTF-8. Bytes of 0x80 and above are negative as char, so the cast below
// lets them through unchanged and non-ASCII text stays UTF-8.
void appendString(QByteArray& out, const QString& text) {
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void appendMember(QByteArray& out, const char* name, const QString& value) {
    // The first member after a '{' gets no comma. That is the case inside a block, but not in
    // canonicalBytes, which already starts with "v".
    if (!out.endsWith('{'))
        out += ',';
    out += '"';
    out += name;
    out += "\":";
    appendString(out, value);
}

void appendBlock(QByteArray& out, const char* name, const BlockStatus& status) {
    out += ",\"";
    out += name;
    out += "\":{";
    appendMember(out, "kind", status.kind);
    // An invalid end date is written as an empty string and reads back as an invalid QDate.
    appendMember(out, "end", status.end.isValid() ? status.end.toString(Qt::ISODate) : QString());
    appendMember(out, "reason", status.reason);
    out += '}';
}

// Only lowercase is accepted, matching toHex, so a hash in uppercase makes the line an incomplete
// entry.
bool isLowerHex(const QByteArray& text) {
    if (text.size() != kHexDigits)
        return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

// A missing or non-object member gives empty strings and an invalid date.
BlockStatus blockOf(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    return {o.value(u"kind").toString(), QDate::fromString(o.value(u"end").toString(), Qt::ISODate),
            o.value(u"reason").toString()};
}

} // namespace

namespace {

template <typename E, std::size_t N> QList<E> allOf(const Named<E> (&table)[N]) {
    QList<E> all;
    for (const Named<E>& n : table)
        all.append(n.value);
    return all;
}

// A linear search. A value missing from the table gives nullptr, which makes idOf and labelOf
// return an empty string.
template <typename E, std::size_t N> const Named<E>* find(const Named<E> (&table)[N], E value) {
    for (const Named<E>& n : table) {
        if (n.value == value)
            return &n;
    }
    return nullptr;
}

template <typename E, std::size_t N> QString idOf(const Named<E> (&table)[N], E value) {
    const Named<E>* n = find(table, value);
    return n ? QString::fromUtf16(n->id) : QString();
}

template <typename E, std::size_t N> QString labelOf(const Named<E> (&table)[N], E value) {
    const Named<E>* n = find(table, value);
    return n ? QString::fromUtf16(n->label) : QString();
}

template <typename E, std::size_t N> std::optional<E> fromId(const Named<E> (&table)[N], QStringView id) {
    for (const Named<E>& n : table) {
        if (id == QStringView(n.id))
            return n.value;
    }
    return std::nullopt;
}

} // namespace

QList<Action> allActions() {
    return allOf(kActions);
}

QList<Outcome> allOutcomes() {
    return allOf(kOutcomes);
}

QString actionId(Action action) {
    return idOf(kActions, action);
}

QString actionLabel(Action action) {
    return labelOf(kActions, action);
}

QString outcomeId(Outcome outcome) {
    return idOf(kOutcomes, outcome);
}

QString outcomeLabel(Outcome outcome) {
    return labelOf(kOutcomes, outcome);
}

std::optional<Action> actionFromId(QStringView id) {
    return fromId(kActions, id);
}

std::optional<Outcome> outcomeFromId(QStringView id) {
    return fromId(kOutcomes, id);
}

// 64 '0' characters, in the form isLowerHex accepts.
QByteArray firstPrev() {
    return QByteArray(kHexDigits, '0');
}

QString timeText(const QDateTime& time) {
    if (!time.isValid())
        return {};
    // Pins the time to its own UTC offset, so the ISO text carries that offset. An invalid time
    // gives an empty string.
    return time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate);
}

QString monthName(const QDate& day) {
    return day.toString(QStringLiteral("yyyy-MM"));
}

QString monthName(const QDateTime& time) {
    // The month is taken from the time's own local date, not from UTC, so it agrees with the date
    // shown in the entry's time.
    return monthName(time.toOffsetFromUtc(time.offsetFromUtc()).date());
}

QByteArray canonicalBytes(const Entry& entry) {
    // The member order below is part of the hash. The parser finds members by name, but any change
    // of order changes every new hash.
    QByteArray out = "{\"v\":1";
    appendMember(out, "id", entry.id);
    appendMember(out, "completes", entry.completes);
    appendMember(out, "time", timeText(entry.time));
    appendMember(out, "user", entry.user);
    appendMember(out, "level", entry.accessLevel);
    appendMember(out, "branch", entry.branchKey);
    appendMember(out, "branchLabel", entry.branchLabel);
    appendMember(out, "guest", entry.guestIndex);
    appendMember(out, "guestName", entry.guestName);
    appendMember(out, "action", actionId(entry.action));
    appendMember(out, "detail", entry.detail);
    appendBlock(out, "before", entry.before);
    appendBlock(out, "after", entry.after);
    appendMember(out, "outcome", outcomeId(entry.outcome));
    appendMember(out, "text", entry.outcomeText);
    appendMember(out, "prev", QString::fromLatin1(entry.prev));
    out += '}';
    return out;
}

QByteArray sha256Hex(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The hash covers the canonical bytes including the closing brace. That brace is then cut, and
// ,"hash":"<64 hex>"} and "\n" are added, so the hash member comes last. entry.hash is set as a
// side effect.
QByteArray lineFor(Entry& entry) {
    QByteArray line = canonicalBytes(entry);
    entry.hash = sha256Hex(line);
    line.chop(1);
    line += kHashMember;
    line += entry.hash;
    line += "\"}\n";
    return line;
}

ParsedLine parseLine(const QByteArray& rawLine) {
    ParsedLine result;
    QByteArray line = rawLine;
    if (line.endsWith('\n'))
        line.chop(1);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // Not JSON, or not an object: entry stays empty and hashOk false, which checkMonth reports as
    // unreadable.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        result.error = QStringLiteral("Die Zeile ist kein lesbarer Eintrag.");
        return result;
    }
    const QJsonObject o = doc.object();
    const std::optional<Action> action = actionFromId(o.value(u"action").toString());
    const std::optional<Outcome> outcome = outcomeFromId(o.value(u"outcome").toString());
    const QByteArray hash = o.value(u"hash").toString().toLatin1();
    const QByteArray prev = o.value(u"prev").toString().toLatin1();
    // Only these members are required. Every other member that is missing reads as an empty
    // string, or as an invalid time or date.
    if (o.value(u"v").toInt() != 1 || !action || !outcome || !isLowerHex(hash) || !isLowerHex(prev) ||
        o.value(u"id").toString().isEmpty()) {
        result.error = QStringLiteral("Die Zeile ist kein vollständiger Eintrag.");
        return result;
    }
    Entry e;
    e.id = o.value(u"id").toString();
    e.completes = o.value(u"completes").toString();
    e.time = QDateTime::fromString(o.value(u"time").toString(), Qt::ISODate);
    e.user = o.value(u"user").toString();
    e.accessLevel = o.value(u"level").toString();
    e.branchKey = o.value(u"branch").toString();
    e.branchLabel = o.value(u"branchLabel").toString();
    e.guestIndex = o.value(u"guest").toString();
    e.guestName = o.value(u"guestName").toString();
    e.action = *action;
    e.detail = o.value(u"detail").toString();
    e.before = blockOf(o.value(u"before"));
    e.after = blockOf(o.value(u"after"));
    e.outcome = *outcome;
    e.outcomeText = o.value(u"text").toString();
    e.prev = prev;
    e.hash = hash;

    // The hash covers the bytes as they stand in the file, up to the member "hash",
    // which is the last one: any change of those bytes shows.
    const QByteArray tail = kHashMember + hash + "\"}";
    // If the line does not end in exactly this tail, for example after members were reordered or
    // spaces added, the entry is still returned but hashOk stays false.
    if (line.endsWith(tail)) {
        // The tail is swapped for a single '}', which rebuilds the bytes that lineFor hashed. The
        // check runs on the bytes in the file, not on a new serialization of the parsed entry.
        QByteArray covered = line.first(line.size() - tail.size());
        covered += '}';
        result.hashOk = sha256Hex(covered) == hash;
    }
    result.entry = std::move(e);
    return result;
}

QList<Record> pairRecords(const QList<Entry>& lines) {
    QList<Record> records;
    QHash<QString, qsizetype> byId;
    for (const Entry& line : lines) {
        // Opening lines are indexed by id. A completion attaches to the record its completes
        // names, and one naming an id not seen earlier is dropped. A later line with the same id
        // takes over the index, and a second completion of one record replaces the first.
        if (!line.isCompletion()) {
            byId.insert(line.id, records.size());
            records.append(Record{line, std::nullopt});
            continue;
        }
        const auto it = byId.constFind(line.completes);
        if (it != byId.cend())
            records[*it].completion = line;
    }
    return records;
}

} // namespace korvalo::journal
