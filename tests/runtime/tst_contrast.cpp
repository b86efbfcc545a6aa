// SPDX-License-Identifier: MIT
// The contrast arithmetic behind readable text: WCAG 2's relative luminance
// and contrast ratio, the least ratio for a text's size, and the choice of a
// text colour for a face.

#include "contrast.h"

#include <QTest>

#include <cmath>
#include <vector>

using korvessa::Rgb;

// Checks the colour arithmetic against known figures, without drawing anything. Most tests come in
// pairs: a function ending in _data fills a table, and the function it is named after runs once
// for each row, fetching the columns by name. The grey test walks its own range instead. Colours
// travel through those tables as QVariants, which is why Rgb and the vector of it are declared as
// metatypes.
Q_DECLARE_METATYPE(Rgb)
Q_DECLARE_METATYPE(std::vector<Rgb>)

namespace {

constexpr Rgb kYellow{255, 255, 128};  // the text boxes' face
constexpr Rgb kOrange{255, 128, 0};    // the reader's face
constexpr Rgb kNearWhite{238, 238, 236};

// Spells a colour out so that a failed check prints its channels; comparing these strings is the
// same as comparing the three channels.
QString Named(Rgb c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red).arg(c.green).arg(c.blue);
}

}  // namespace

// Qt Test finds the tests through the private slots, so a new test must be declared among them.
class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void contrastRatio_data()
    {
        QTest::addColumn<Rgb>("a");
        QTest::addColumn<Rgb>("b");
        QTest::addColumn<double>("ratio");
        // The formula is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 =
        // 21.
        QTest::newRow("black on white is the most there is") << korvessa::kBlack << korvessa::kWhite << 21.0;
        QTest::newRow("a colour on itself has none") << kOrange << kOrange << 1.0;
        QTest::newRow("the order does not matter") << korvessa::kWhite << korvessa::kBlack << 21.0;
        // Reference values of the WCAG 2 formula.
        QTest::newRow("#767676 on white just passes 4.5") << Rgb{118, 118, 118} << korvessa::kWhite << 4.54;
        QTest::newRow("#949494 on white just passes 3") << Rgb{148, 148, 148} << korvessa::kWhite << 3.03;
        // Red's luminance is its weight alone, 0.2126, so the ratio is 1.05 / 0.2626, just under
        // 4.
        QTest::newRow("pure red on white") << Rgb{255, 0, 0} << korvessa::kWhite << 4.0;
        QTest::newRow("a dark theme's text on the balance box") << kNearWhite << kYellow << 1.10;
        QTest::newRow("black on the balance box") << korvessa::kBlack << kYellow << 19.87;
        QTest::newRow("black on the reader") << korvessa::kBlack << kOrange << 8.34;
        QTest::newRow("white on the reader") << korvessa::kWhite << kOrange << 2.51;
        // -5 counts as 0 and 300 as 255, which makes both colours the same green.
        QTest::newRow("channels past the ends count as the ends") << Rgb{-5, 300, 0} << Rgb{0, 255, 0} << 1.0;
    }

    void contrastRatio()
    {
        QFETCH(Rgb, a);
        QFETCH(Rgb, b);
        QFETCH(double, ratio);
        // The table's ratios are rounded to two decimals, hence the tolerance.
        QVERIFY2(qAbs(korvessa::ContrastRatio(a, b) - ratio) < 0.01,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(Named(a), Named(b)).arg(korvessa::ContrastRatio(a, b))));
    }

    // The luminance of a grey is its channel's linear light, for every
    // channel value, as the sRGB formula gives it.
    void greysFollowTheSrgbCurve()
    {
        for (int channel = 0; channel < 256; ++channel) {
            const double value = channel / 255.0;
            // The curve is straight near black and a power above it: channel 10 (0.0392) takes the
            // first branch, channel 11 (0.0431) the second.
            const double linear = value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
            const double luminance = korvessa::RelativeLuminance({channel, channel, channel});
            // The three channel weights add up to 1, so a grey keeps its linear value but for
            // floating-point rounding.
            QVERIFY2(std::abs(luminance - linear) < 1e-12,
                     qPrintable(QStringLiteral("grey %1: %2, not %3").arg(channel).arg(luminance, 0, 'g', 17).arg(linear, 0, 'g', 17)));
        }
    }

    void leastContrastForText_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("weight");
        QTest::addColumn<double>("least");
        QTest::newRow("the balance, 12 pt") << 12.0 << 400 << 4.5;
        QTest::newRow("the reader's caption, 21.75 pt, is large") << 21.75 << 400 << 3.0;
        QTest::newRow("18 pt is large") << 18.0 << 400 << 3.0;
        QTest::newRow("just under 18 pt is not") << 17.9 << 400 << 4.5;
        QTest::newRow("14 pt bold is large") << 14.0 << 700 << 3.0;
        // Weight 600 falls short of bold, so 14 pt gets no relief and the 18 pt bound applies.
        QTest::newRow("14 pt demibold is not") << 14.0 << 600 << 4.5;
        // QFont reports -1 points when its size was set in pixels, so an unknown size must fall to
        // the stricter ratio.
        QTest::newRow("a size in pixels only (-1 pt) asks the most") << -1.0 << 400 << 4.5;
    }

    void leastContrastForText()
    {
        QFETCH(double, points);
        QFETCH(int, weight);
        QFETCH(double, least);
        QCOMPARE(korvessa::LeastContrastForText(points, weight), least);
    }

    void readableTextColour_data()
    {
        QTest::addColumn<Rgb>("face");
        QTest::addColumn<Rgb>("preferred");
        QTest::addColumn<std::vector<Rgb>>("alternatives");
        QTest::addColumn<double>("least");
        QTest::addColumn<Rgb>("chosen");
        const Rgb darkGreen{0, 70, 0};
        QTest::newRow("the preferred colour where it reads")
            << kYellow << Rgb{40, 40, 40} << std::vector<Rgb>{darkGreen} << 4.5 << Rgb{40, 40, 40};
        // White fails at about 1.06. Dark green and black both pass, so this row also pins that
        // the list's order decides.
        QTest::newRow("the first alternative that reads")
            << kYellow << kNearWhite << std::vector<Rgb>{korvessa::kWhite, darkGreen, korvessa::kBlack} << 4.5
            << darkGreen;
        // Black is not among the alternatives here; it comes from the function's own fallback.
        QTest::newRow("black when none reads on a light face")
            << kYellow << kNearWhite << std::vector<Rgb>{korvessa::kWhite} << 4.5 << korvessa::kBlack;
        // Black reaches only about 1.3 on this navy, while white reaches about 16.
        QTest::newRow("white when none reads on a dark face")
            << Rgb{0, 0, 128} << Rgb{0, 0, 0} << std::vector<Rgb>{} << 4.5 << korvessa::kWhite;
        // This grey has a ratio of about 4.4 on the orange: enough for 3, too little for 4.5.
        QTest::newRow("large text may take what small text may not")
            << kOrange << Rgb{60, 60, 60} << std::vector<Rgb>{} << 3.0 << Rgb{60, 60, 60};
        QTest::newRow("the same, small") << kOrange << Rgb{90, 90, 90} << std::vector<Rgb>{} << 4.5 << korvessa::kBlack;
        QTest::newRow("a ratio met exactly is enough")
            << korvessa::kWhite << Rgb{118, 118, 118} << std::vector<Rgb>{} << 4.5 << Rgb{118, 118, 118};
    }

    void readableTextColour()
    {
        QFETCH(Rgb, face);
        QFETCH(Rgb, preferred);
        QFETCH(std::vector<Rgb>, alternatives);
        QFETCH(double, least);
        QFETCH(Rgb, chosen);
        // Compared as text, so a failure shows both colours.
        QCOMPARE(Named(korvessa::ReadableTextColour(face, preferred, alternatives, least)), Named(chosen));
    }
};

// The tests need no event loop or application object.
QTEST_APPLESS_MAIN(ContrastTest)
#include "tst_contrast.moc"
