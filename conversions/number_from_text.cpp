// SPDX-License-Identifier: MIT
#include "number_from_text.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace korvessa {
namespace {

constexpr bool IsBlank(char16_t c) noexcept
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u3000';
}

constexpr bool IsDecimalDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}

constexpr bool IsDigitOfBase(char16_t c, int base) noexcept
{
    if (base == 8)
        return c >= u'0' && c <= u'7';
    return IsDecimalDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Steps through the text one significant character at a time; blanks are
// invisible to it. Past the end it reports u'\0', which continues no number.
class Reader {
public:
    explicit Reader(std::u16string_view text) noexcept : text_(text) { SkipBlanks(); }

    [[nodiscard]] char16_t Peek() const noexcept { return pos_ < text_.size() ? text_[pos_] : u'\0'; }

    void Advance() noexcept
    {
        ++pos_;
        SkipBlanks();
    }

    [[nodiscard]] std::size_t Position() const noexcept { return pos_; }
    void Rewind(std::size_t pos) noexcept { pos_ = pos; }

private:
    void SkipBlanks() noexcept
    {
        while (pos_ < text_.size() && IsBlank(text_[pos_]))
            ++pos_;
    }

    std::u16string_view text_;
    std::size_t pos_ = 0;
};

constexpr std::int64_t kSaturation = std::int64_t{1} << 50;

constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) noexcept
{
    const std::int64_t sum = a + b;  // both stay within ±2^51, so this cannot overflow
    return sum > kSaturation ? kSaturation : (sum < -kSaturation ? -kSaturation : sum);
}

char ToAscii(char16_t c) noexcept
{
    return static_cast<char>(c);  // only called on ASCII digits, signs and letters
}

// from_chars reports out of range without telling which way. The position of
// the first significant digit, shifted by the exponent, does: "1e400" and
// "0.001e-400" fall out on opposite sides.
double OutOfRangeValue(bool negative, std::int64_t decimal_order) noexcept
{
    const double magnitude = decimal_order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -magnitude : magnitude;
}

// Takes an optional sign, copying a minus into `number`; true for a minus.
bool ReadSign(Reader& reader, std::string& number) noexcept
{
    const bool negative = reader.Peek() == u'-';
    if (negative || reader.Peek() == u'+') {
        if (negative)
            number.push_back('-');
        reader.Advance();
    }
    return negative;
}

double ReadDecimal(Reader& reader) noexcept
{
    std::string number;  // the number's characters in the form from_chars takes
    const bool negative = ReadSign(reader, number);

    bool any_digit = false;
    bool seen_significant = false;
    std::int64_t integer_digits = 0;       // integer digits from the first non-zero one on
    std::int64_t fraction_zeros = 0;       // zeros after the point before the first non-zero digit
    while (IsDecimalDigit(reader.Peek())) {
        seen_significant = seen_significant || reader.Peek() != u'0';
        if (seen_significant)
            integer_digits = SaturatingAdd(integer_digits, 1);
        number.push_back(ToAscii(reader.Peek()));
        any_digit = true;
        reader.Advance();
    }
    if (reader.Peek() == u'.') {
        number.push_back('.');
        reader.Advance();
        while (IsDecimalDigit(reader.Peek())) {
            seen_significant = seen_significant || reader.Peek() != u'0';
            if (!seen_significant)
                fraction_zeros = SaturatingAdd(fraction_zeros, 1);
            number.push_back(ToAscii(reader.Peek()));
            any_digit = true;
            reader.Advance();
        }
    }
    if (!any_digit)
        return 0.0;

    std::int64_t exponent = 0;
    const char16_t letter = reader.Peek();
    if (letter == u'E' || letter == u'e' || letter == u'D' || letter == u'd') {
        const std::size_t before_letter = reader.Position();
        const std::size_t mantissa_length = number.size();
        number.push_back('e');
        reader.Advance();
        const bool negative_exponent = ReadSign(reader, number);
        if (IsDecimalDigit(reader.Peek())) {
            while (IsDecimalDigit(reader.Peek())) {
                if (exponent < kSaturation)
                    exponent = exponent * 10 + (reader.Peek() - u'0');
                number.push_back(ToAscii(reader.Peek()));
                reader.Advance();
            }
            if (negative_exponent)
                exponent = -exponent;
        } else {
            reader.Rewind(before_letter);
            number.resize(mantissa_length);
        }
    }

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
    if (error == std::errc::result_out_of_range) {
        const std::int64_t order =
            integer_digits > 0 ? SaturatingAdd(integer_digits, exponent) : SaturatingAdd(exponent, -fraction_zeros);
        return OutOfRangeValue(negative, order);
    }
    if (error != std::errc{} || end != number.data() + number.size())
        return 0.0;  // cannot happen for what was collected above; zero keeps the function total
    return value;
}

// Wraps like the runtime's integer literals: up to 16 bits as a 16-bit
// two's-complement number, up to 32 bits as a 32-bit one.
double WrapRadixValue(std::uint64_t value) noexcept
{
    if (value <= 0xFFFF)
        return value >= 0x8000 ? static_cast<double>(static_cast<std::int64_t>(value) - 0x10000)
                               : static_cast<double>(value);
    if (value <= 0xFFFFFFFF)
        return value >= 0x80000000 ? static_cast<double>(static_cast<std::int64_t>(value) - 0x100000000)
                                   : static_cast<double>(value);
    return static_cast<double>(value);
}

double ReadRadix(Reader& reader) noexcept
{
    reader.Advance();  // the '&'
    int base = 0;
    int bits_per_digit = 0;
    std::size_t digits_in_64_bits = 0;
    switch (reader.Peek()) {
    case u'H':
    case u'h':
        base = 16;
        bits_per_digit = 4;
        digits_in_64_bits = 16;
        break;
    case u'O':
    case u'o':
        base = 8;
        bits_per_digit = 3;
        digits_in_64_bits = 21;
        break;
    default:
        return 0.0;
    }
    reader.Advance();

    while (reader.Peek() == u'0')
        reader.Advance();

    // Keep the leading digits that fit in 64 bits; of the rest, only how many
    // there are and whether any is non-zero matter for the nearest double.
    std::string leading;
    std::size_t dropped_digits = 0;
    bool dropped_non_zero = false;
    while (IsDigitOfBase(reader.Peek(), base)) {
        if (leading.size() < digits_in_64_bits) {
            leading.push_back(ToAscii(reader.Peek()));
        } else {
            ++dropped_digits;
            dropped_non_zero = dropped_non_zero || reader.Peek() != u'0';
        }
        reader.Advance();
    }
    if (leading.empty())
        return 0.0;

    std::uint64_t value = 0;
    std::from_chars(leading.data(), leading.data() + leading.size(), value, base);
    if (dropped_digits == 0)
        return WrapRadixValue(value);

    // The top digit is non-zero, so value holds at least 61 significant bits;
    // a sticky low bit is enough for the conversion to round to nearest.
    if (dropped_non_zero)
        value |= 1;
    constexpr std::size_t kBeyondAnyDouble = 1100;  // 2^(4 * 1100) is far past the largest double
    const std::size_t shift = dropped_digits < kBeyondAnyDouble ? dropped_digits : kBeyondAnyDouble;
    return std::ldexp(static_cast<double>(value), bits_per_digit * static_cast<int>(shift));
}

}  // namespace

double NumberFromText(std::u16string_view text) noexcept
{
    Reader reader(text);
    if (reader.Peek() == u'&')
        return ReadRadix(reader);
    return ReadDecimal(reader);
}

}  // namespace korvessa
