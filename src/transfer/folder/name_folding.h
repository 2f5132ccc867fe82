// Names as a file system that ignores letter case and Unicode normalization compares them.
#pragma once

#include <string>
#include <string_view>

namespace eulcp {

// A form of the UTF-8 text that two texts share whenever a file system ignoring letter case and
// normalization (NTFS, APFS) could take them for one name: canonically decomposed, fully case
// folded, decomposed again (Unicode's canonical caseless match, which holds for every two texts
// equal after NFC and full case folding). "Übersicht" and "übersicht", a composed and a
// decomposed "Café", "Straße" and "STRASSE" are one. A byte that is no part of UTF-8 stays
// itself, equal to no character.
std::u32string folded_name(std::string_view text);

}  // namespace eulcp
