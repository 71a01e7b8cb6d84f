/*
 * Keeps the picker's buttons as a table of button index and letter, sorted by index, so that
 * letterAt finds a button by binary search and codeText builds on letterAt. targetOf turns the
 * stored focus value poshelper into where a chosen letter goes, and appendLetter builds that
 * target's new text.
 */
#include "records/char_picker.h"

#include <algorithm>
#include <array>

namespace korvalo::picker {

namespace {

// The highest poshelper that names a record field; larger and negative values give Kind::None.
constexpr int kLastRecordField = 15;

// The entries must stay in ascending index order with no duplicates, because letterAt relies on
// it. The declared size must equal the number of entries, since any extra slots would be
// zero-filled at the end and break that order.
constexpr std::array<PickerLetter, 174> kLetters = {{
    {1, u'á'},   {2, u'â'},   {3, u'à'},   {4, u'å'},   {5, u'ã'},   {6, u'é'},   {7, u'ê'},   {8, u'è'},
    {9, u'ç'},   {10, u'ď'},  {11, u'í'},  {12, u'î'},  {13, u'ì'},  {14, u'ï'},  {15, u'æ'},  {16, u'Æ'},
    {17, u'ó'},  {18, u'ô'},  {19, u'ò'},  {20, u'Ø'},  {21, u'ú'},  {22, u'û'},  {23, u'ù'},  {24, u'ñ'},
    {25, u'ş'},  {26, u'ë'},  {27, u'ð'},  {28, u'đ'},  {29, u'ā'},  {30, u'ă'},  {31, u'ą'},  {32, u'ē'},
    {33, u'ĕ'},  {34, u'ę'},  {35, u'ė'},  {36, u'Þ'},  {37, u'þ'},  {38, u'ḃ'},  {39, u'č'},  {40, u'ċ'},
    {41, u'ĉ'},  {42, u'ḑ'},  {43, u'ḋ'},  {45, u'ğ'},  {46, u'ġ'},  {47, u'ĩ'},  {48, u'ī'},  {49, u'ĭ'},
    {50, u'į'},  {51, u'ǥ'},  {52, u'ĵ'},  {53, u'ķ'},  {54, u'ĸ'},  {55, u'ǩ'},  {56, u'ń'},  {57, u'ņ'},
    {58, u'ň'},  {59, u'ś'},  {60, u'š'},  {61, u'ș'},  {62, u'ṡ'},  {63, u'ẫ'},  {64, u'ł'},  {66, u'ĺ'},
    {67, u'ć'},  {68, u'ṁ'},  {69, u'ṅ'},  {70, u'ō'},  {71, u'ŏ'},  {72, u'ő'},  {73, u'ŕ'},  {74, u'ŗ'},
    {75, u'ř'},  {76, u'ţ'},  {77, u'ť'},  {78, u'ŧ'},  {79, u'ū'},  {80, u'ŭ'},  {81, u'ů'},  {82, u'ű'},
    {83, u'ų'},  {84, u'ĥ'},  {85, u'ħ'},  {86, u'ǒ'},  {87, u'ŵ'},  {88, u'Ÿ'},  {89, u'ŷ'},  {90, u'ź'},
    {91, u'ż'},  {92, u'ž'},  {93, u'ě'},  {94, u'ĝ'},  {95, u'ģ'},  {96, u'Ľ'},  {97, u'İ'},  {99, u'ǟ'},
    {100, u'ǽ'}, {101, u'ầ'}, {102, u'ạ'}, {103, u'ả'}, {104, u'ấ'}, {105, u'ǎ'}, {106, u'ậ'}, {107, u'ắ'},
    {108, u'ằ'}, {109, u'ẳ'}, {110, u'ẵ'}, {111, u'ặ'}, {112, u'ǻ'}, {113, u'Ð'}, {114, u'ẹ'}, {115, u'ẻ'},
    {116, u'ẽ'}, {117, u'ế'}, {118, u'ề'}, {119, u'ễ'}, {120, u'ệ'}, {121, u'Ŀ'}, {122, u'ǯ'}, {123, u'ə'},
    {124, u'ʒ'}, {125, u'ǵ'}, {126, u'ḡ'}, {127, u'ḥ'}, {128, u'ḧ'}, {129, u'ȟ'}, {130, u'ǐ'}, {131, u'ỉ'},
    {132, u'ị'}, {133, u'Ị'}, {134, u'ǰ'}, {135, u'ḱ'}, {136, u'ļ'}, {138, u'ŋ'}, {139, u'œ'}, {140, u'ọ'},
    {141, u'ỏ'}, {142, u'ố'}, {143, u'ớ'}, {144, u'ộ'}, {145, u'ồ'}, {146, u'ȱ'}, {147, u'ȯ'}, {148, u'ȫ'},
    {149, u'ờ'}, {150, u'ǿ'}, {151, u'ơ'}, {152, u'ṗ'}, {153, u'ǫ'}, {154, u'ǭ'}, {155, u'ṣ'}, {156, u'ț'},
    {157, u'ṫ'}, {158, u'ừ'}, {159, u'ứ'}, {160, u'ủ'}, {161, u'ụ'}, {162, u'ư'}, {163, u'ự'}, {164, u'ữ'},
    {165, u'ử'}, {166, u'ẅ'}, {167, u'ẃ'}, {168, u'ẁ'}, {169, u'ẍ'}, {170, u'ỳ'}, {171, u'ý'}, {172, u'ȳ'},
    {173, u'ỵ'}, {174, u'ẏ'}, {175, u'ỹ'}, {176, u'ỷ'}, {177, u'ẑ'}, {178, u'ẓ'},
}};

} // namespace

std::span<const PickerLetter> ZeichenU() {
    return kLetters;
}

std::optional<char16_t> letterAt(int index) {
    // lower_bound finds the first entry whose index is not below the one asked for. For example,
    // index 44 lands on the entry for 45.
    const auto it = std::lower_bound(kLetters.begin(), kLetters.end(), index,
                                     [](const PickerLetter& l, int i) { return l.index < i; });
    // If the entry found has a different index, or nothing is found, the index has no button.
    if (it == kLetters.end() || it->index != index)
        return std::nullopt;
    return it->letter;
}

QString codeText(int index) {
    const std::optional<char16_t> letter = letterAt(index);
    // The letter's UTF-16 value in decimal, so á (U+00E1) gives "225". An index without a button
    // gives an empty text.
    return letter ? QString::number(int(*letter)) : QString();
}

// 0 gives the search field, 1 to 15 give that record field, and anything else gives Kind::None
// with field 0.
Target targetOf(int poshelper) {
    if (poshelper == kSearchFieldTarget)
        return {Target::Kind::SearchField, 0};
    if (poshelper >= 1 && poshelper <= kLastRecordField)
        return {Target::Kind::RecordField, poshelper};
    return {};
}

// Returns a new text and leaves the given one unchanged; the caller puts the result into the box.
QString appendLetter(const QString& text, char16_t letter) {
    return text + QChar(letter);
}

} // namespace korvalo::picker
