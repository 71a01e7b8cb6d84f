#pragma once

// Word lists of the demo data: towns with their postcodes, names by origin, streets,
// block reasons. Every letter is either in Windows-1252 or in the storage token table.

#include <span>

namespace korvalo::demo {

struct Town {
    const char16_t* postcode;
    const char16_t* name;
};

// Real German postcodes and towns; the branches are placed in them.
std::span<const Town> branchTowns();
// Smaller places around, for guests living outside the branch's town.
std::span<const Town> nearbyTowns();

struct NameGroup {
    std::span<const char16_t* const> family;
    std::span<const char16_t* const> male;
    std::span<const char16_t* const> female;
    std::span<const char16_t* const> birthplaces; // empty: born in Germany
    int weight;                                   // share among the guests, in per mille
};

std::span<const NameGroup> nameGroups();
std::span<const char16_t* const> germanBirthplaces();

std::span<const char16_t* const> streets();
std::span<const char16_t* const> nicknames();
std::span<const char16_t* const> preferences();
std::span<const char16_t* const> branchDesignations();
std::span<const char16_t* const> idBranchNames();

std::span<const char16_t* const> houseBanReasons();
std::span<const char16_t* const> selfExclusionReasons();
std::span<const char16_t* const> thirdPartyReasons();

} // namespace korvalo::demo
