/*
 * Holds the fixed word lists the demo data draws from and hands each out as a read-only span:
 * towns with postcodes, name pools grouped by origin with per-mille weights, and assorted text for
 * addresses, guests, branches and blocks. All lists are constexpr arrays in an anonymous
 * namespace, so they live for the whole run and are reachable only through the accessors at the
 * end. Each accessor returns its array whole and in source order. There is no mutable state and no
 * call order to keep.
 */
#include "tools/demo_names.h"

namespace korvalo::demo {

namespace {

// Postcodes are kept as text, not numbers, so leading zeros survive: 04109 Leipzig or 01067
// Dresden would lose their first digit as integers. Each entry pairs one five-digit postcode with
// its town, and branchTowns() exposes them in exactly this order.
constexpr Town kBranchTowns[] = {
    {u"44135", u"Dortmund"},
    {u"45127", u"Essen"},
    {u"50667", u"Köln"},
    {u"40210", u"Düsseldorf"},
    {u"47051", u"Duisburg"},
    {u"44787", u"Bochum"},
    {u"42103", u"Wuppertal"},
    {u"33602", u"Bielefeld"},
    {u"48143", u"Münster"},
    {u"45879", u"Gelsenkirchen"},
    {u"41061", u"Mönchengladbach"},
    {u"46045", u"Oberhausen"},
    {u"10115", u"Berlin"},
    {u"20095", u"Hamburg"},
    {u"80331", u"München"},
    {u"60311", u"Frankfurt am Main"},
    {u"70173", u"Stuttgart"},
    {u"28195", u"Bremen"},
    {u"04109", u"Leipzig"},
    {u"01067", u"Dresden"},
    {u"30159", u"Hannover"},
    {u"90402", u"Nürnberg"},
    {u"53111", u"Bonn"},
    {u"76133", u"Karlsruhe"},
    {u"68159", u"Mannheim"},
    {u"86150", u"Augsburg"},
    {u"65183", u"Wiesbaden"},
    {u"38100", u"Braunschweig"},
    {u"24103", u"Kiel"},
    {u"09111", u"Chemnitz"},
    {u"06108", u"Halle (Saale)"},
    {u"39104", u"Magdeburg"},
    {u"79098", u"Freiburg im Breisgau"},
    {u"47798", u"Krefeld"},
    {u"23552", u"Lübeck"},
    {u"99084", u"Erfurt"},
    {u"55116", u"Mainz"},
    {u"18055", u"Rostock"},
    {u"34117", u"Kassel"},
    {u"58095", u"Hagen"},
    {u"66111", u"Saarbrücken"},
    {u"59065", u"Hamm"},
    {u"45468", u"Mülheim an der Ruhr"},
    {u"14467", u"Potsdam"},
    {u"26122", u"Oldenburg"},
    {u"51373", u"Leverkusen"},
    {u"49074", u"Osnabrück"},
    {u"42651", u"Solingen"},
    {u"69117", u"Heidelberg"},
    {u"93047", u"Regensburg"},
    {u"97070", u"Würzburg"},
    {u"89073", u"Ulm"},
    {u"35390", u"Gießen"},
    {u"31134", u"Hildesheim"},
};

// Same Town pairs as kBranchTowns, laid out two per source row. Some of these names
// (Castrop-Rauxel, Herne, Gütersloh) also appear in kGermanPlaces, there without a postcode.
constexpr Town kNearbyTowns[] = {
    {u"44575", u"Castrop-Rauxel"}, {u"45525", u"Hattingen"},
    {u"58452", u"Witten"},         {u"44623", u"Herne"},
    {u"45657", u"Recklinghausen"}, {u"46236", u"Bottrop"},
    {u"59174", u"Kamen"},          {u"59423", u"Unna"},
    {u"58239", u"Schwerte"},       {u"42551", u"Velbert"},
    {u"40721", u"Hilden"},         {u"41460", u"Neuss"},
    {u"50321", u"Brühl"},          {u"51465", u"Bergisch Gladbach"},
    {u"53840", u"Troisdorf"},      {u"47441", u"Moers"},
    {u"46483", u"Wesel"},          {u"48653", u"Coesfeld"},
    {u"33330", u"Gütersloh"},      {u"32052", u"Herford"},
    {u"45964", u"Gladbeck"},       {u"47906", u"Kempen"},
    {u"41747", u"Viersen"},        {u"58636", u"Iserlohn"},
};

// Several family names carry ß, umlauts or both (Nußbaum, Rößler, Süß), so code that compares,
// sorts or encodes names must handle letters beyond ASCII.
constexpr const char16_t* kGermanFamily[] = {
    u"Müller",   u"Schmidt",  u"Schneider", u"Fischer",    u"Weber",   u"Meyer",   u"Wagner",    u"Becker",
    u"Schulz",   u"Hoffmann", u"Schäfer",   u"Koch",       u"Bauer",   u"Richter", u"Klein",     u"Wolf",
    u"Schröder", u"Neumann",  u"Schwarz",   u"Zimmermann", u"Braun",   u"Krüger",  u"Hofmann",   u"Hartmann",
    u"Lange",    u"Schmitt",  u"Werner",    u"Schmitz",    u"Krause",  u"Meier",   u"Lehmann",   u"Schulze",
    u"Köhler",   u"Herrmann", u"König",     u"Walter",     u"Huber",   u"Kaiser",  u"Fuchs",     u"Peters",
    u"Scholz",   u"Möller",   u"Weiß",      u"Jung",       u"Hahn",    u"Vogel",   u"Friedrich", u"Günther",
    u"Groß",     u"Jäger",    u"Böhm",      u"Winkler",    u"Kühn",    u"Brandt",  u"Dietrich",  u"Sommer",
    u"Bäcker",   u"Nußbaum",  u"Rößler",    u"Süß",        u"Gärtner", u"Löffler", u"Pöhlmann",
};
// Some first names contain a hyphen or a space (Karl-Heinz, Hans Peter, Jan-Ole), so one
// first-name value can hold more than one word; splitting it on spaces would break these apart.
constexpr const char16_t* kGermanMale[] = {
    u"Peter", u"Michael", u"Thomas",  u"Andreas",    u"Stefan",     u"Frank",   u"Jürgen", u"Uwe",
    u"Klaus", u"Jörg",    u"Dieter",  u"Günter",     u"Sven",       u"Maik",    u"Dennis", u"Kevin",
    u"Lukas", u"Jonas",   u"Niklas",  u"Tobias",     u"Björn",      u"Sören",   u"Horst",  u"Ralf",
    u"Marco", u"Daniel",  u"Rüdiger", u"Karl-Heinz", u"Hans Peter", u"Jan-Ole", u"Mario",  u"René",
};
// A NameGroup holds the male and female lists as separate spans, so they need not match in length:
// 32 male against 24 female names here.
constexpr const char16_t* kGermanFemale[] = {
    u"Sabine", u"Petra",  u"Monika", u"Gabriele", u"Birgit",  u"Andrea",  u"Claudia",   u"Susanne",
    u"Jana",   u"Sandra", u"Nicole", u"Katrin",   u"Jessica", u"Lea",     u"Anja",      u"Bärbel",
    u"Jördis", u"Ute",    u"Heike",  u"Doris",    u"Renate",  u"Chantal", u"Anna Lena", u"Käthe",
};

// The Turkish lists use letters such as ı, Ş and ğ. Per the rule in the header, every such letter
// must be in Windows-1252 or in the storage token table; a new letter in neither breaks that rule.
constexpr const char16_t* kTurkishFamily[] = {
    u"Yılmaz", u"Kaya",    u"Demir",  u"Şahin",  u"Çelik",   u"Yıldız", u"Yıldırım", u"Öztürk",
    u"Aydın",  u"Özdemir", u"Arslan", u"Doğan",  u"Kılıç",   u"Aslan",  u"Çetin",    u"Kara",
    u"Koç",    u"Kurt",    u"Özkan",  u"Şimşek", u"Erdoğan", u"Güneş",  u"Ağca",     u"Keskin",
};
constexpr const char16_t* kTurkishMale[] = {
    u"Mehmet", u"Mustafa", u"Ahmet", u"Ali",   u"Hüseyin", u"Hasan", u"İbrahim",  u"İsmail",
    u"Osman",  u"Yusuf",   u"Murat", u"Ömer",  u"Ramazan", u"Halil", u"Süleyman", u"Şükrü",
    u"Gökhan", u"Uğur",    u"Tolga", u"Barış", u"Serkan",  u"Emre",  u"Doğukan",  u"Ilgın",
};
constexpr const char16_t* kTurkishFemale[] = {
    u"Ayşe",   u"Fatma",  u"Emine", u"Hatice", u"Zeynep", u"Elif",  u"Tuğba", u"Büşra",
    u"Gülşen", u"Songül", u"Derya", u"Esra",   u"Şeyma",  u"Gizem", u"Melek", u"Dilek",
};
// Birthplaces for the Turkish group, referenced by its kGroups entry.
constexpr const char16_t* kTurkishPlaces[] = {
    u"Istanbul",  u"İzmir", u"Ankara",     u"Gaziantep", u"Kayseri", u"Trabzon",
    u"Eskişehir", u"Muğla", u"Diyarbakır", u"Şanlıurfa", u"Konya",   u"Adana",
};

// Each group has a single family list for both sexes, so masculine forms such as Kowalski or
// Wiśniewski can end up paired with a female first name.
constexpr const char16_t* kPolishFamily[] = {
    u"Nowak",       u"Kowalski",  u"Wiśniewski", u"Wójcik",    u"Kowalczyk", u"Kamiński",  u"Lewandowski",
    u"Zieliński",   u"Szymański", u"Woźniak",    u"Dąbrowski", u"Kozłowski", u"Jankowski", u"Mazur",
    u"Kwiatkowski", u"Krawczyk",  u"Piotrowski", u"Grabowski", u"Pawłowski", u"Michalski", u"Król",
    u"Wieczorek",   u"Jabłoński", u"Wróbel",     u"Łukasik",   u"Żak",       u"Sikora",    u"Gołębiowski",
};
constexpr const char16_t* kPolishMale[] = {
    u"Piotr",  u"Krzysztof", u"Andrzej", u"Tomasz",   u"Paweł",      u"Michał",   u"Marcin",
    u"Łukasz", u"Grzegorz",  u"Mateusz", u"Wojciech", u"Przemysław", u"Zbigniew", u"Jerzy",
};
constexpr const char16_t* kPolishFemale[] = {
    u"Małgorzata", u"Agnieszka", u"Katarzyna", u"Barbara", u"Ewa",    u"Łucja",
    u"Zofia",      u"Jadwiga",   u"Bożena",    u"Grażyna", u"Danuta", u"Elżbieta",
};
constexpr const char16_t* kPolishPlaces[] = {
    u"Kraków", u"Gdańsk", u"Łódź", u"Wrocław", u"Poznań", u"Szczecin", u"Katowice", u"Białystok", u"Toruń",
};

// Czech family names, used by the Czech entry of kGroups together with the three lists below.
constexpr const char16_t* kCzechFamily[] = {
    u"Novák",  u"Svoboda", u"Novotný", u"Dvořák", u"Černý",   u"Procházka",
    u"Kučera", u"Veselý",  u"Horák",   u"Němec",  u"Růžička", u"Pokorný",
};
constexpr const char16_t* kCzechMale[] = {
    u"Jiří", u"Jan", u"Petr", u"Josef", u"Pavel", u"Tomáš", u"Jaroslav", u"Miroslav", u"Zdeněk", u"Luboš",
};
constexpr const char16_t* kCzechFemale[] = {
    u"Lucie", u"Hana", u"Věra", u"Alena", u"Jitka", u"Markéta", u"Zuzana", u"Kateřina",
};
constexpr const char16_t* kCzechPlaces[] = {
    u"Praha", u"Brno", u"Plzeň", u"Ostrava", u"Olomouc", u"Liberec", u"České Budějovice", u"Ústí nad Labem",
};

// The Romanian names here are written with Ș and Ț, while the Turkish lists use Ş; the letters
// look alike but are different code points, so names from the two groups do not share letters.
constexpr const char16_t* kRomanianFamily[] = {
    u"Popescu",  u"Ionescu", u"Popa",   u"Dumitru", u"Stan",    u"Stoica",     u"Gheorghe", u"Rusu",
    u"Munteanu", u"Matei",   u"Șerban", u"Țăranu",  u"Mihăilă", u"Constantin", u"Bălan",    u"Lăzărescu",
};
// Gheorghe also appears in kRomanianFamily, so a guest from this group can get the same word as
// first and family name.
constexpr const char16_t* kRomanianMale[] = {
    u"Ion", u"Gheorghe", u"Vasile", u"Ștefan", u"Mihai", u"Andrei", u"Răzvan", u"Costel", u"Bogdan",
};
constexpr const char16_t* kRomanianFemale[] = {
    u"Ioana", u"Elena", u"Maria", u"Ana", u"Mădălina", u"Florentina", u"Ștefania", u"Alexandra",
};
constexpr const char16_t* kRomanianPlaces[] = {
    u"București", u"Cluj-Napoca", u"Iași", u"Timișoara", u"Constanța", u"Brașov", u"Craiova", u"Galați",
};

// Đ in Đorđević and Đorđe is a letter of its own, not D with a mark, and sorts and compares as a
// separate code point.
constexpr const char16_t* kBalkanFamily[] = {
    u"Petrović", u"Jovanović", u"Nikolić", u"Marković", u"Đorđević", u"Stojanović", u"Ilić",
    u"Pavlović", u"Kovačević", u"Horvat",  u"Babić",    u"Jurić",    u"Hadžić",     u"Begović",
};
constexpr const char16_t* kBalkanMale[] = {
    u"Dragan", u"Goran", u"Zoran", u"Milan", u"Nenad", u"Dejan", u"Đorđe", u"Željko", u"Mirsad", u"Edin",
};
constexpr const char16_t* kBalkanFemale[] = {
    u"Jelena", u"Ivana", u"Snežana", u"Mirjana", u"Dragana", u"Amra", u"Jasmina", u"Vesna",
};
constexpr const char16_t* kBalkanPlaces[] = {
    u"Beograd", u"Niš", u"Novi Sad", u"Zagreb", u"Split", u"Sarajevo", u"Tuzla", u"Banja Luka", u"Čačak",
};

constexpr const char16_t* kVietnameseFamily[] = {
    u"Nguyễn", u"Trần", u"Lê", u"Phạm", u"Hoàng", u"Huỳnh", u"Phan", u"Đặng", u"Bùi", u"Hồ", u"Ngô", u"Võ",
};
// Several Vietnamese first names have two words (Văn Minh, Đức Anh, Thị Lan), like the German
// compound first names.
constexpr const char16_t* kVietnameseMale[] = {
    u"Văn Minh", u"Đức Anh", u"Hùng", u"Quốc Bảo", u"Tuấn", u"Thành", u"Long",
};
constexpr const char16_t* kVietnameseFemale[] = {
    u"Thị Lan", u"Thu Hằng", u"Hương", u"Ngọc Anh", u"Mai", u"Thị Hoa",
};
constexpr const char16_t* kVietnamesePlaces[] = {
    u"Hà Nội", u"Hải Phòng", u"Huế", u"Đà Nẵng", u"Nam Định",
};

// Mixes family names from several countries, including feminine forms (Kalniņa, Hüseynova,
// Kazlauskienė, Georgieva); because the group has one family list, these can be paired with male
// first names too.
constexpr const char16_t* kEastFamily[] = {
    u"Bērziņš", u"Ozoliņš",   u"Kalniņa",    u"Szőke",        u"Lőrinc", u"Kovács",   u"Məmmədov",
    u"Əliyev",  u"Hüseynova", u"Petrauskas", u"Kazlauskienė", u"Ivanov", u"Dimitrov", u"Georgieva",
};
constexpr const char16_t* kEastMale[] = {
    u"Jānis", u"Andris", u"Gyula", u"Zoltán", u"Elşən", u"Rəşad", u"Tomas", u"Dmitrij", u"Georgi",
};
constexpr const char16_t* kEastFemale[] = {
    u"Līga", u"Ilze", u"Erzsébet", u"Krisztina", u"Günay", u"Aygün", u"Rūta", u"Swetlana", u"Desislava",
};
constexpr const char16_t* kEastPlaces[] = {
    u"Rīga", u"Daugavpils", u"Budapest", u"Győr", u"Bakı", u"Gəncə", u"Kaunas", u"Sofia", u"Plovdiv",
};

// O'Brien is the only family name with an apostrophe, so any text field or quoting that handles
// names must accept one.
constexpr const char16_t* kOtherFamily[] = {
    u"García",  u"Fernández", u"Rossi",   u"Esposito", u"Papadopoulos", u"Silva", u"Dubois",
    u"O'Brien", u"Haddad",    u"Mansour", u"Okafor",   u"Hansen",       u"Núñez", u"Pérez",
};
constexpr const char16_t* kOtherMale[] = {
    u"José", u"Giuseppe", u"Nikos", u"João", u"François", u"Sean", u"Karim", u"Chinedu", u"Søren",
};
constexpr const char16_t* kOtherFemale[] = {
    u"Lucía", u"Giulia", u"Eleni", u"Inês", u"Chloé", u"Siobhán", u"Leila", u"Ngozi", u"Åsa",
};
constexpr const char16_t* kOtherPlaces[] = {
    u"Sevilla", u"Napoli", u"Thessaloníki", u"Porto", u"Lyon", u"Cork", u"Beirut", u"Lagos", u"København",
};

// German birthplaces, listed apart from kBranchTowns and without postcodes. The list adds places
// that are not branch towns (Görlitz, Lüdenscheid, Fürth, Zwickau) and leaves out many that are.
constexpr const char16_t* kGermanPlaces[] = {
    u"Dortmund",
    u"Essen",
    u"Köln",
    u"Düsseldorf",
    u"Duisburg",
    u"Bochum",
    u"Hagen",
    u"Gelsenkirchen",
    u"Herne",
    u"Münster",
    u"Wuppertal",
    u"Berlin",
    u"Hamburg",
    u"München",
    u"Leipzig",
    u"Dresden",
    u"Rostock",
    u"Görlitz",
    u"Lüdenscheid",
    u"Castrop-Rauxel",
    u"Recklinghausen",
    u"Frankfurt am Main",
    u"Mülheim an der Ruhr",
    u"Gütersloh",
    u"Fürth",
    u"Zwickau",
    u"Kassel",
    u"Bremen",
};

// Weights add up to 1000 (540 + 140 + 100 + 60 + 50 + 30 + 30 + 30 + 20), matching the per-mille
// unit in the header; changing one weight without rebalancing another changes that total. Only the
// German entry passes {} for birthplaces; every other entry gets its own place list. Each array
// converts to a span over itself, so the list lengths need not match.
constexpr NameGroup kGroups[] = {
    {kGermanFamily, kGermanMale, kGermanFemale, {}, 540},
    {kTurkishFamily, kTurkishMale, kTurkishFemale, kTurkishPlaces, 140},
    {kPolishFamily, kPolishMale, kPolishFemale, kPolishPlaces, 100},
    {kBalkanFamily, kBalkanMale, kBalkanFemale, kBalkanPlaces, 60},
    {kRomanianFamily, kRomanianMale, kRomanianFemale, kRomanianPlaces, 50},
    {kCzechFamily, kCzechMale, kCzechFemale, kCzechPlaces, 30},
    {kVietnameseFamily, kVietnameseMale, kVietnameseFemale, kVietnamesePlaces, 30},
    {kEastFamily, kEastMale, kEastFemale, kEastPlaces, 30},
    {kOtherFamily, kOtherMale, kOtherFemale, kOtherPlaces, 20},
};

// Street names only, with no house numbers. Several contain spaces or start with Am or Im, so one
// street value can hold more than one word.
constexpr const char16_t* kStreets[] = {
    u"Hauptstraße",   u"Bahnhofstraße", u"Schillerstraße",
    u"Goethestraße",  u"Gartenweg",     u"Am Mühlbach",
    u"Lindenallee",   u"Kirchplatz",    u"Friedrich-Ebert-Straße",
    u"Königsallee",   u"Rosenweg",      u"Talstraße",
    u"Ringstraße",    u"Bergstraße",    u"Wiesenweg",
    u"Schulstraße",   u"Dorfstraße",    u"Birkenweg",
    u"Feldstraße",    u"Jägerstraße",   u"Am Bügel",
    u"Zechenstraße",  u"Hüttenweg",     u"Kölner Straße",
    u"Westfalendamm", u"Rheinlanddamm", u"Märkische Straße",
    u"Kaiserstraße",  u"Mozartstraße",  u"Im Grünen Winkel",
};

// Free-form nicknames, including phrases and a table reference (Stammgast Tisch 4). Ali appears
// here and also as a Turkish first name.
constexpr const char16_t* kNicknames[] = {
    u"Hansi", u"Der Lange", u"Ali",  u"Schimmi", u"Kalle", u"Bobby", u"Die Blonde", u"Stammgast Tisch 4",
    u"Jo",    u"Ede",       u"Gogo", u"Piet",    u"Mücke", u"Zafer", u"Łysy",       u"Tomek",
};

// Short free-text notes about a guest, ranging from one word (Ayran) to a phrase with a colon.
constexpr const char16_t* kPreferences[] = {
    u"Trinkt Gern Cappuccino",
    u"Lieblingsgetränk: Cola Light",
    u"Spielt Nur Am Automaten 3",
    u"Mag Keinen Rauch",
    u"Kaffee Schwarz Ohne Zucker",
    u"Tee Mit Zitrone",
    u"Kommt Meist Mit Dem Bruder",
    u"Bevorzugt Platz Am Fenster",
    u"Ayran",
    u"Wasser Still",
    u"Apfelschorle",
    u"Espresso Doppelt",
};

// Twelve branch designations, kept apart from the towns the branches are placed in.
constexpr const char16_t* kDesignations[] = {
    u"Spielhalle Mitte",   u"Casino am Markt",  u"Spielothek Nord",      u"Spielhalle Bahnhof",
    u"Freizeitcenter Süd", u"Spielcasino City", u"Spielothek West",      u"Automatencasino Ost",
    u"Spielhalle Zentrum", u"Casino Hafen",     u"Spielothek Königshof", u"Spielhalle Altstadt",
};

// Eight venue names, listed apart from kDesignations and returned by idBranchNames().
constexpr const char16_t* kIdBranchNames[] = {
    u"Gaststätte Zum Anker", u"Bistro am Markt", u"Sportsbar Arena",     u"Kneipe Glück Auf",
    u"Café Sonnenschein",    u"Imbiss Eck",      u"Gaststätte Zur Post", u"Bierstube Förderturm",
};

// Reason texts are split by block kind, with one list each for house bans, self-exclusions and
// third-party requests, and each list is handed out by its matching accessor.
constexpr const char16_t* kHouseBanReasons[] = {
    u"Randale im Spielraum",          u"Beleidigung des Personals",
    u"Sachbeschädigung am Automaten", u"Diebstahl",
    u"Bedrohung eines Gastes",        u"Manipulation an Geldwechsler",
    u"Trunkenheit und Pöbeleien",     u"Hausfriedensbruch",
    u"Falschgeld vorgelegt",          u"Körperverletzung vor der Tür",
};

constexpr const char16_t* kSelfExclusionReasons[] = {
    u"Spieler wünscht Sperre",         u"Selbstsperre auf eigenen Wunsch", u"Spielsucht - Beratung empfohlen",
    u"Gast möchte nicht mehr spielen", u"Schulden - will aufhören",        u"Selbstsperre nach Gespräch",
};

// Only three third-party reasons, the shortest list in this file.
constexpr const char16_t* kThirdPartyReasons[] = {
    u"Antrag der Ehefrau",
    u"Antrag der Mutter",
    u"Betreuer hat Sperre beantragt",
};

} // namespace

// Like every accessor down to the end of the file, this returns a span over a constexpr array from
// the anonymous namespace. The span's length follows the initializer, so adding an entry needs no
// other change, and the pointers stay valid for the whole run.
std::span<const Town> branchTowns() {
    return kBranchTowns;
}
std::span<const Town> nearbyTowns() {
    return kNearbyTowns;
}
// The NameGroup spans point into the name arrays above, which are static as well, so the nested
// spans stay valid as long as the outer one.
std::span<const NameGroup> nameGroups() {
    return kGroups;
}
std::span<const char16_t* const> germanBirthplaces() {
    return kGermanPlaces;
}
std::span<const char16_t* const> streets() {
    return kStreets;
}
std::span<const char16_t* const> nicknames() {
    return kNicknames;
}
std::span<const char16_t* const> preferences() {
    return kPreferences;
}
std::span<const char16_t* const> branchDesignations() {
    return kDesignations;
}
std::span<const char16_t* const> idBranchNames() {
    return kIdBranchNames;
}
std::span<const char16_t* const> houseBanReasons() {
    return kHouseBanReasons;
}
std::span<const char16_t* const> selfExclusionReasons() {
    return kSelfExclusionReasons;
}
std::span<const char16_t* const> thirdPartyReasons() {
    return kThirdPartyReasons;
}

} // namespace korvalo::demo
