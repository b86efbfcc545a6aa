// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

namespace korvessa {

// Reads the number written at the start of a text, the lenient way a form
// runtime reads a typed amount: whatever follows the number is ignored.
//
// Accepts, after skipping blanks:
//   - decimal form: [+|-] digits [. digits] [exponent], where the exponent is
//     one of E e D d, an optional sign and digits. ".5" reads 0.5, "5." reads 5.
//     An exponent letter with no digit after it ends the number before the
//     letter: "2e" and "2e+" read 2.
//   - radix form: "&H" or "&h" and hexadecimal digits, "&O" or "&o" and octal
//     digits. A value up to FFFF is a 16-bit two's-complement number ("&HFFFF"
//     reads -1), a value up to FFFFFFFF a 32-bit one ("&HFFFFFFFF" reads -1),
//     and anything wider reads as its full value, unwrapped.
//
// Blanks are space, tab, line feed, carriage return and the ideographic space
// U+3000 (what a Chinese input method types for Space in full-width mode), and
// they are skipped wherever they stand, before or inside the number:
// "1 6 1 5" reads 1615, "- 2" reads -2, "\u30002" and "\r\n2" read 2,
// "2\u30000" reads 20. Any other character that cannot continue the number
// ends it: "2元" reads 2, "2,5" reads 2, "24 and 57" reads 24. No-break space
// and the fullwidth digits are not blanks or digits, so they end the number too.
//
// A text that does not start with a number reads 0: the empty text, blanks
// only, letters, a lone sign or point, "&" not followed by H or O, and a sign
// before "&H" ("-&H2" reads 0). "&H" with no digit reads 0.
//
// The decimal value is the double nearest to the number written (std::from_chars
// does the conversion). A number beyond the range of a double reads as infinity
// with its sign; one too small for a double reads as zero with its sign. "-0"
// reads as negative zero, which compares equal to 0.
//
// Never throws, never reads outside the text, and takes time linear in the
// length of the text.
[[nodiscard]] double NumberFromText(std::u16string_view text) noexcept;

}  // namespace korvessa
