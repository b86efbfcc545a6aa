// SPDX-License-Identifier: MIT
// Reading a typed amount as a number, and writing the balance as text.

#include "number_from_text.h"
#include "spelled_text.h"
#include "text_from_single.h"

#include <QTest>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

// Runs NumberFromText and TextFromSingle over tables of cases. Each method ending in _data fills a
// table, and Qt Test calls the method of the same name once per row, which fetches its columns by
// name. Numbers are compared bit for bit and texts as text, so signed zeros and "nan" are checked
// too. No row depends on another. The macro makes std::u16string known to Qt's meta-type system,
// which carries the column values, and has to stand outside any namespace.
Q_DECLARE_METATYPE(std::u16string)

namespace {

// Expected wherever a magnitude passes the largest double, about 1.8e308.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Exact, sign of zero included: QCOMPARE on doubles is fuzzy.
bool Identical(double a, double b)
{
    // With == a result of 0.0 would pass for -0.0; their bit patterns differ in the top bit.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::u16string Repeated(char16_t c, std::size_t count)
{
    // Parentheses pick the count-and-character constructor; braces would be taken as a list of two
    // characters.
    return std::u16string(count, c);
}

}  // namespace

class ConversionsTest : public QObject {
    Q_OBJECT

private slots:
    void numberFromText_data()
    {
        // Column names and types have to match the QFETCH calls below, and each row streams its
        // values in this order.
        QTest::addColumn<std::u16string>("text");
        QTest::addColumn<double>("expected");

        // The literals are wrapped because a bare one would arrive as a pointer, which is not the
        // column's type.
        QTest::newRow("digits alone") << std::u16string(u"2") << 2.0;
        QTest::newRow("leading zeros") << std::u16string(u"0002") << 2.0;
        QTest::newRow("space before the number is skipped") << std::u16string(u" 2") << 2.0;
        QTest::newRow("tab and line feed before the number are skipped") << std::u16string(u"\t\n 2") << 2.0;
        QTest::newRow("blanks inside the number are skipped") << std::u16string(u"1 6 1 5") << 1615.0;
        // Read as 2.5e1, so blanks may stand on either side of the point and of the exponent
        // letter.
        QTest::newRow("blanks inside the fraction and exponent") << std::u16string(u"2 . 5 e 1") << 25.0;
        // The blank is skipped but the "a" is not, so reading stops there and 57 is never reached.
        QTest::newRow("a word after a blank ends it") << std::u16string(u"24 and 57") << 24.0;
        // U+3000 is what a Chinese input method types for Space in full-width mode.
        QTest::newRow("ideographic space before the number is skipped") << std::u16string(u"\u30002") << 2.0;
        QTest::newRow("ideographic space inside the number is skipped") << std::u16string(u"2\u30000") << 20.0;
        QTest::newRow("ideographic space after the number, then the unit")
            << std::u16string(u"2\u3000\u5143") << 2.0;
        QTest::newRow("carriage return before the number is skipped") << std::u16string(u"\r2") << 2.0;
        QTest::newRow("a pasted line break before the number is skipped") << std::u16string(u"\r\n2") << 2.0;
        QTest::newRow("carriage return inside the number is skipped") << std::u16string(u"2\r0") << 20.0;
        QTest::newRow("carriage return after the number, then the unit") << std::u16string(u"2\r\n\u5143") << 2.0;
        QTest::newRow("every kind of blank inside the fraction") << std::u16string(u"1.\t\r\n \u30001") << 1.1;
        QTest::newRow("unit after the amount is ignored") << std::u16string(u"2\u5143") << 2.0;
        QTest::newRow("comma ends the number") << std::u16string(u"2,5") << 2.0;
        QTest::newRow("second point ends the number") << std::u16string(u"1.2.3") << 1.2;

        QTest::newRow("decimal fraction") << std::u16string(u"2.5") << 2.5;
        QTest::newRow("point with no integer part") << std::u16string(u".5") << 0.5;
        QTest::newRow("point with no fraction") << std::u16string(u"5.") << 5.0;
        QTest::newRow("plus sign") << std::u16string(u"+3") << 3.0;
        QTest::newRow("minus sign") << std::u16string(u"-3") << -3.0;
        QTest::newRow("blank between sign and digits") << std::u16string(u"- 3") << -3.0;
        // Needs the bitwise comparison: the result has to be -0.0, not merely equal to zero.
        QTest::newRow("negative zero keeps its sign") << std::u16string(u"-0") << -0.0;

        QTest::newRow("exponent E") << std::u16string(u"1E3") << 1000.0;
        QTest::newRow("exponent e with minus") << std::u16string(u"25e-1") << 2.5;
        QTest::newRow("exponent D") << std::u16string(u"1D2") << 100.0;
        QTest::newRow("exponent d with plus") << std::u16string(u"1d+2") << 100.0;
        // An exponent letter counts only when a digit follows it, after an optional sign;
        // otherwise the number is what came before, here 2.
        QTest::newRow("exponent letter without digits ends before it") << std::u16string(u"2e") << 2.0;
        QTest::newRow("exponent sign without digits ends before the letter") << std::u16string(u"2e+x") << 2.0;
        // The exponent's value matters, not how many digits spell it: this is 1e2.
        QTest::newRow("exponent with a thousand leading zeros")
            << u"1e" + Repeated(u'0', 1000) + u"2" << 100.0;

        QTest::newRow("hexadecimal") << std::u16string(u"&HFF") << 255.0;
        QTest::newRow("hexadecimal, lower case") << std::u16string(u"&hff") << 255.0;
        QTest::newRow("hexadecimal with blanks") << std::u16string(u" & H f f") << 255.0;
        QTest::newRow("hexadecimal stops at a non-hex digit") << std::u16string(u"&H1G2") << 1.0;
        QTest::newRow("hexadecimal has no fraction") << std::u16string(u"&H10.5") << 16.0;
        QTest::newRow("16-bit: largest positive") << std::u16string(u"&H7FFF") << 32767.0;
        // Four hex digits fill 16 bits and are read as signed: 65535 - 65536 = -1.
        QTest::newRow("16-bit: FFFF wraps to -1") << std::u16string(u"&HFFFF") << -1.0;
        QTest::newRow("16-bit: 8000 wraps to -32768") << std::u16string(u"&H8000") << -32768.0;
        // The first value that no longer fits 16 bits is read as a signed 32-bit number, so it
        // stays positive.
        QTest::newRow("32-bit: just past 16 bits") << std::u16string(u"&H10000") << 65536.0;
        QTest::newRow("32-bit: FFFFFFFF wraps to -1") << std::u16string(u"&HFFFFFFFF") << -1.0;
        // 2^31 has the top bit of 32 set: 2147483648 - 4294967296 = -2147483648.
        QTest::newRow("32-bit: 80000000 wraps to its minimum") << std::u16string(u"&H80000000") << -2147483648.0;
        QTest::newRow("past 32 bits reads unwrapped") << std::u16string(u"&H100000000") << 4294967296.0;
        // The value picks the width, not the digit count: twenty digits are written, but FFFF
        // still fits 16 bits and wraps.
        QTest::newRow("leading zeros do not widen") << std::u16string(u"&H0000000000000000FFFF") << -1.0;
        QTest::newRow("past 64 bits reads its full value") << std::u16string(u"&H10000000000000000") << 0x1p64;
        // Doubles just above 2^64 lie 0x1000 apart, so 0x801 is one past the midpoint and rounds
        // up. Without the last digit it would be an exact tie and round down to 2^64.
        QTest::newRow("past 64 bits rounds to nearest, dropped digits included")
            << std::u16string(u"&H10000000000000801") << 0x1.0000000000001p64;
        // This is 16^300, or 2^1200, while doubles end just below 2^1024.
        QTest::newRow("radix beyond any double is infinity") << u"&H1" + Repeated(u'0', 300) << kInfinity;
        QTest::newRow("octal") << std::u16string(u"&O17") << 15.0;
        // Octal 177777 is 65535, the same 16 bits as &HFFFF.
        QTest::newRow("octal, lower case, wraps at 16 bits") << std::u16string(u"&o177777") << -1.0;
        // Octal 777777 is 2^18 - 1: too large for 16 bits and far below 2^31, so nothing wraps.
        QTest::newRow("octal past 16 bits") << std::u16string(u"&O777777") << 262143.0;
        QTest::newRow("octal stops at 8") << std::u16string(u"&O178") << 15.0;

        QTest::newRow("empty text reads zero") << std::u16string() << 0.0;
        QTest::newRow("blanks only read zero") << std::u16string(u"\t\r\n \u3000") << 0.0;
        QTest::newRow("letters read zero") << std::u16string(u"abc") << 0.0;
        // Positive zero is expected: with no digit read, the sign is dropped, unlike in "-0".
        QTest::newRow("lone sign reads zero") << std::u16string(u"-") << 0.0;
        QTest::newRow("lone point reads zero") << std::u16string(u".") << 0.0;
        QTest::newRow("ampersand without H or O reads zero") << std::u16string(u"&2") << 0.0;
        QTest::newRow("H without digits reads zero") << std::u16string(u"&H") << 0.0;
        // A sign may only lead a decimal number; the ampersand after it ends the reading before
        // any digit.
        QTest::newRow("sign before a radix number reads zero") << std::u16string(u"-&H2") << 0.0;
        QTest::newRow("no-break space is not a blank") << std::u16string(u"\u00A02") << 0.0;
        QTest::newRow("fullwidth digit is not a digit") << std::u16string(u"\uFF12") << 0.0;
        QTest::newRow("words like inf are not numbers") << std::u16string(u"inf") << 0.0;

        // These are the leading digits of the exact value of the double nearest 0.1, so correct
        // rounding gives that double back.
        QTest::newRow("long input rounds to the nearest double")
            << std::u16string(u"0.1000000000000000055511151231257827") << 0.1;
        // The digits alone come to 1e400, which is infinity as a double, so the exponent has to be
        // applied before anything is rounded to one.
        QTest::newRow("400 digits scaled back reads exactly")
            << u"1" + Repeated(u'0', 400) + u"e-400" << 1.0;
        QTest::newRow("too large reads infinity") << std::u16string(u"1e400") << kInfinity;
        QTest::newRow("too large negative reads minus infinity") << std::u16string(u"-1e400") << -kInfinity;
        QTest::newRow("400 integer digits read infinity") << u"9" + Repeated(u'9', 400) << kInfinity;
        // The smallest positive double is about 4.9e-324, so this rounds to zero.
        QTest::newRow("too small reads zero") << std::u16string(u"1e-400") << 0.0;
        QTest::newRow("too small negative reads negative zero") << std::u16string(u"-1e-400") << -0.0;
        QTest::newRow("small after many fraction zeros reads zero")
            << u"0." + Repeated(u'0', 400) + u"1" << 0.0;
        // The mantissa is 1e-11, so the value is 1e389: the fraction zeros take off too little to
        // bring it into range.
        QTest::newRow("huge exponent on a tiny mantissa still overflows")
            << u"0." + Repeated(u'0', 10) + u"1e400" << kInfinity;
        QTest::newRow("a million blanks, then the number") << Repeated(u' ', 1'000'000) + u"2" << 2.0;
    }

    void numberFromText()
    {
        QFETCH(std::u16string, text);
        QFETCH(double, expected);
        const double actual = korvessa::NumberFromText(text);
        // Seventeen significant digits tell any two different finite doubles apart, so a failure
        // by one last bit still shows.
        QVERIFY2(Identical(actual, expected),
                 qPrintable(QStringLiteral("read %1, expected %2").arg(actual, 0, 'g', 17).arg(expected, 0, 'g', 17)));
    }

    void textFromSingle_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<std::u16string>("expected");
        QTest::newRow("a whole number gives its digits alone") << 8.0f << std::u16string(u"8");
        QTest::newRow("zero") << 0.0f << std::u16string(u"0");
        QTest::newRow("negative zero shows no sign") << -0.0f << std::u16string(u"0");
        QTest::newRow("ten, the card's start") << 10.0f << std::u16string(u"10");
        // "10000" and "1e+04" are both five characters long.
        QTest::newRow("a tie between digits and exponent goes to the digits") << 10000.0f << std::u16string(u"10000");
        // "100000" takes six characters, "1e+05" five.
        QTest::newRow("an exponent where it is shorter than the digits") << 100000.0f << std::u16string(u"1e+05");
        QTest::newRow("digits where they are shorter") << 123456.0f << std::u16string(u"123456");
        QTest::newRow("large values take an exponent") << 1e20f << std::u16string(u"1e+20");
        QTest::newRow("negative") << -3.0f << std::u16string(u"-3");
        QTest::newRow("fraction uses a point") << 0.5f << std::u16string(u"0.5");
        // The float is really about 0.10000000149, but "0.1" already reads back to it.
        QTest::newRow("shortest text that reads back") << 0.1f << std::u16string(u"0.1");
        QTest::newRow("infinity") << std::numeric_limits<float>::infinity() << std::u16string(u"inf");
        // Works as a row because the texts are compared; a NaN value would not equal itself.
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << std::u16string(u"nan");
    }

    void textFromSingle()
    {
        QFETCH(float, value);
        QFETCH(std::u16string, expected);
        QCOMPARE(Spelled(korvessa::TextFromSingle(value)), Spelled(expected));
    }
};

// No application object is made: nothing here needs an event loop or a window.
QTEST_APPLESS_MAIN(ConversionsTest)
#include "tst_conversions.moc"
