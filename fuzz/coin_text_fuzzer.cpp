// SPDX-License-Identifier: MIT
// libFuzzer target: arbitrary text into the coin slot. Checks, for every
// input, that NumberFromText and CheckCoin finish without a sanitizer report,
// that NumberFromText agrees with the simple reading of its rules, and that
// CheckCoin answers with one of its two messages, accepting exactly the texts
// that read as the fare.
//
// The input bytes spell UTF-16 text so that the seed files stay readable:
//   00-7F     that ASCII character
//   80-FE     one of the non-ASCII characters below that look like part of a number
//   FF lo hi  any code unit, lone surrogates included

#include "fare_state.h"
#include "number_from_text.h"
#include "simple_reading.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using korvessa::fuzz::SimpleReading;

constexpr char16_t kLookalikes[] = {
    u'\u5143',                                   // 元, the unit typed after an amount
    u'\u00A0', u'\u3000', u'\u2007',             // no-break, ideographic and figure spaces
    u'\u0085', u'\u2028', u'\u2029',             // next line, line and paragraph separators
    u'\uFF10', u'\uFF12', u'\uFF0B', u'\uFF0D',  // fullwidth 0 2 + -
    u'\uFF0E', u'\uFF06', u'\uFF28',             // fullwidth . & H
    u'\u2212', u'\u00B2', u'\u00BD',             // minus sign, superscript two, one half
    u'\u0662', u'\u0968',                        // Arabic-Indic and Devanagari two
    u'\uFEFF', u'\xD800', u'\xDC00', u'\uFFFF',  // byte order mark, lone surrogates, a non-character
};
constexpr std::size_t kLookalikeCount = sizeof(kLookalikes) / sizeof(kLookalikes[0]);

const std::u16string kAccepted =  // 投币成功,欢迎乘坐216路公交车
    u"\u6295\u5E01\u6210\u529F" u"," u"\u6B22\u8FCE\u4E58\u5750" u"216" u"\u8DEF\u516C\u4EA4\u8F66";
const std::u16string kPayTwo = u"\u8BF7\u6295\u5165" u"2" u"\u5143";  // 请投入2元

std::u16string DecodeText(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    text.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        if (byte < 0x80) {
            text.push_back(static_cast<char16_t>(byte));
        } else if (byte < 0xFF) {
            text.push_back(kLookalikes[static_cast<std::size_t>(byte - 0x80) % kLookalikeCount]);
        } else if (i + 2 < size) {
            text.push_back(static_cast<char16_t>(data[i + 1] | (data[i + 2] << 8)));
            i += 2;
        }
    }
    return text;
}

bool Identical(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

[[noreturn]] void Fail(const std::u16string& text, const char* what, double actual, double expected)
{
    std::fprintf(stderr, "coin text of %zu code units:", text.size());
    for (std::size_t i = 0; i < text.size() && i < 200; ++i)
        std::fprintf(stderr, " %04X", static_cast<unsigned>(text[i]));
    std::fprintf(stderr, "%s\n%s: NumberFromText read %.17g, expected %.17g\n", text.size() > 200 ? " ..." : "", what,
                 actual, expected);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = DecodeText(data, size);
    const double read = korvessa::NumberFromText(text);
    const SimpleReading simple = korvessa::fuzz::ReadSimply(text);

    if (std::isnan(read))
        Fail(text, "no text may read as NaN", read, simple.value);
    switch (simple.kind) {
    case SimpleReading::Kind::Exact:
        if (!Identical(read, simple.value))
            Fail(text, "the two readings differ", read, simple.value);
        break;
    case SimpleReading::Kind::OutOfRange:
        // Beyond a double: infinity or zero, with the number's sign.
        if ((!std::isinf(read) && read != 0.0) || std::signbit(read) != std::signbit(simple.value))
            Fail(text, "out of range, but not a signed infinity or zero", read, simple.value);
        break;
    }

    korvessa::FareState state;
    korvessa::InitFareState(state);
    const std::u16string message = korvessa::CheckCoin(state, text);
    if (message != kAccepted && message != kPayTwo)
        Fail(text, "CheckCoin answered with neither of its messages", read, simple.value);
    const bool readsAsFare = simple.kind == SimpleReading::Kind::Exact && simple.value == 2.0;
    if ((message == kAccepted) != readsAsFare)
        Fail(text, readsAsFare ? "CheckCoin refused the fare" : "CheckCoin accepted what is not the fare", read,
             simple.value);
    return 0;
}
