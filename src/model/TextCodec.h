// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The 8-bit character set of setup files: Windows-1252. Texts are UTF-8 in memory and
// converted only at the file boundary.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelk {

// Every byte has a character: the five bytes 1252 leaves undefined (81, 8D, 8F, 90, 9D)
// become U+0081, U+008D, ... so that any stored text comes back byte for byte.
std::string windows1252ToUtf8(std::string_view bytes);

// A character without a Windows-1252 form, and each byte of malformed UTF-8, becomes "?".
std::string utf8ToWindows1252(std::string_view utf8);
// The same, appended to `out`.
void appendWindows1252(std::vector<std::uint8_t>& out, std::string_view utf8);

}  // namespace zelk
