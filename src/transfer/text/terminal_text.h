// A text from the database as a terminal is to show it: measured in the terminal's columns, and
// with nothing in it that the terminal would act on instead of showing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eulcp {

// The columns that a text takes once shown: East Asian wide characters two, combining marks and
// format characters none, everything else one.
std::size_t display_width(std::string_view text);

// Appends the text as it is shown: a control character (C0, DEL, C1), an invisible or
// direction-changing character and every byte that is not part of a UTF-8 character become '?',
// so that a line break or an escape sequence in a name never reaches the terminal, and a name
// never shows as another.
void append_shown(std::string& out, std::string_view text);

// The text as it is shown, in at most `columns` columns: cut after a whole character, with "..."
// added, when it needs more.
std::string shown_within(std::string_view text, std::size_t columns);

}  // namespace eulcp
