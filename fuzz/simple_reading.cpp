// SPDX-License-Identifier: MIT
#include "simple_reading.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>
#include <system_error>

namespace korvessa::fuzz {
namespace {

// The forms only ever use ASCII, so every other character becomes one that no
// form accepts. __polynomial picks libstdc++'s breadth-first matcher: the
// default one recurses once per character and overflows the stack on a few
// thousand digits.
constexpr auto kSyntax = std::regex::ECMAScript | std::regex_constants::__polynomial;
const std::regex kDecimal(R"([+-]?(\d+(\.\d*)?|\.\d+)([EeDd][+-]?\d+)?)", kSyntax);
const std::regex kHex(R"(&[Hh]([0-9A-Fa-f]+))", kSyntax);
const std::regex kOctal(R"(&[Oo]([0-7]+))", kSyntax);

std::string WithoutBlanks(std::u16string_view text)
{
    std::string ascii;
    for (const char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u3000')
            continue;
        ascii.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    }
    return ascii;
}

bool MatchAtStart(const std::string& text, const std::regex& form, std::smatch& match)
{
    return std::regex_search(text, match, form, std::regex_constants::match_continuous);
}

SimpleReading ReadDecimal(std::string number)
{
    if (number.front() == '+')
        number.erase(0, 1);  // from_chars takes no plus sign
    for (char& c : number) {
        if (c == 'D' || c == 'd')
            c = 'e';
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc::result_out_of_range)
        return {SimpleReading::Kind::OutOfRange, number.front() == '-' ? -1.0 : 1.0};
    if (error != std::errc{} || end != number.data() + number.size()) {
        std::fprintf(stderr, "simple reading: the decimal form matched \"%s\", which from_chars does not take\n",
                     number.c_str());
        std::abort();  // a fault of this reading, not of the one under test
    }
    return {SimpleReading::Kind::Exact, value};
}

std::string OctalAsHex(const std::string& octal)
{
    std::string bits;
    for (const char digit : octal) {
        const int d = digit - '0';
        bits += (d & 4) ? '1' : '0';
        bits += (d & 2) ? '1' : '0';
        bits += (d & 1) ? '1' : '0';
    }
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    std::string hex;
    for (std::size_t i = 0; i < bits.size(); i += 4) {
        const int nibble = (bits[i] - '0') * 8 + (bits[i + 1] - '0') * 4 + (bits[i + 2] - '0') * 2 + (bits[i + 3] - '0');
        hex += "0123456789abcdef"[nibble];
    }
    return hex;
}

// Up to 32 bits wraps as the runtime's integer literals do; wider reads as
// the plain value, which the hexadecimal float form rounds to nearest.
SimpleReading ReadRadix(const std::string& digits, int base)
{
    std::uint64_t whole = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), whole, base);
    if (error == std::errc{} && whole <= 0xFFFF)
        return {SimpleReading::Kind::Exact, static_cast<double>(static_cast<std::int16_t>(whole))};
    if (error == std::errc{} && whole <= 0xFFFFFFFF)
        return {SimpleReading::Kind::Exact, static_cast<double>(static_cast<std::int32_t>(whole))};

    const std::string hex = base == 16 ? digits : OctalAsHex(digits);
    double value = 0.0;
    const auto result = std::from_chars(hex.data(), hex.data() + hex.size(), value, std::chars_format::hex);
    if (result.ec == std::errc::result_out_of_range)
        return {SimpleReading::Kind::Exact, std::numeric_limits<double>::infinity()};
    return {SimpleReading::Kind::Exact, value};
}

}  // namespace

SimpleReading ReadSimply(std::u16string_view text)
{
    const std::string stripped = WithoutBlanks(text);
    std::smatch match;
    if (MatchAtStart(stripped, kHex, match))
        return ReadRadix(match[1].str(), 16);
    if (MatchAtStart(stripped, kOctal, match))
        return ReadRadix(match[1].str(), 8);
    if (MatchAtStart(stripped, kDecimal, match))
        return ReadDecimal(match[0].str());
    return {SimpleReading::Kind::Exact, 0.0};
}

}  // namespace korvessa::fuzz
