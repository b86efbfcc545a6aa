// SPDX-License-Identifier: MIT
// The window in dark and high-contrast themes, hosted in-process: the fixed
// faces keep their colours, and the balance and the reader's caption, drawn
// in the theme's text colours where those read, stay readable on them,
// measured on the window's pixels. A window opens under each theme; a style
// also changes while a window is open, which polishes its controls anew.
// (A palette set alone does not reach controls with a style sheet: Qt keeps
// the colours they were polished with.)

#include "contrast.h"
#include "hosted_window.h"
#include "text_box.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using korvessa::Rgb;

namespace {

constexpr QRgb kGrey = qRgb(192, 192, 192);
constexpr QRgb kYellow = qRgb(255, 255, 128);
constexpr QRgb kOrange = qRgb(255, 128, 0);

// Inside the balance box's border, and around the reader's caption, clear of
// the button's focus frame.
const QRect kBalance(131, 91, 211, 35);
const QRect kCaption(100, 190, 193, 50);
// A solid stroke covers a few dozen pixels; a stray pixel is not text.
constexpr int kLeastTextPixels = 20;

Rgb ToRgb(QRgb c)
{
    return {qRed(c), qGreen(c), qBlue(c)};
}

QString Named(QRgb c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// What a screenshot shows of a text on its face: its most distinct pixel, the
// contrast of that pixel, and how many pixels reach the least contrast.
struct TextOnFace {
    QRgb ink = 0;
    double best = 1;
    int reaching = 0;
};

TextOnFace Measure(const QImage& image, const QRect& area, QRgb face, double least)
{
    TextOnFace text{face, 1, 0};
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb px = image.pixel(x, y);
            const double ratio = korvessa::ContrastRatio(ToRgb(px), ToRgb(face));
            if (ratio > text.best)
                text = {px, ratio, text.reaching};
            text.reaching += ratio >= least ? 1 : 0;
        }
    return text;
}

QPalette ThemePalette(const std::vector<std::pair<QPalette::ColorRole, QColor>>& colours)
{
    QPalette palette = QApplication::palette();
    for (const auto& [role, colour] : colours)
        palette.setColor(role, colour);
    return palette;
}

// A theme: either a palette over the toolkit's own style, or a style of
// Debian's adwaita-qt6, which brings its own palette.
struct Theme {
    QString style;
    QPalette palette;
};

}  // namespace

Q_DECLARE_METATYPE(Theme)

class ThemesTest : public QObject {
    Q_OBJECT

private:
    QString ownStyle_;
    QPalette ownPalette_;
    std::unique_ptr<HostedWindow> window_;

    // A style brings its palette; once a test has set one, a new style
    // would keep that, so its own is set with it.
    static void Apply(const Theme& theme)
    {
        if (!theme.style.isEmpty()) {
            QStyle* style = QStyleFactory::create(theme.style);
            QVERIFY2(style != nullptr, qPrintable(theme.style + QStringLiteral(" is missing: install adwaita-qt6")));
            QApplication::setStyle(style);
            QApplication::setPalette(style->standardPalette());
        } else {
            QApplication::setPalette(theme.palette);
        }
        QApplication::processEvents();
    }

    static void CheckReadable(HostedWindow& window, const QString& when)
    {
        const QImage image = window.Form().grab().toImage();
        const std::pair<QPoint, QRgb> faces[] = {{{4, 80}, kGrey}, {{340, 124}, kYellow}, {{290, 318}, kYellow},
                                                 {{336, 272}, kOrange}};
        for (const auto& [where, colour] : faces)
            QVERIFY2(image.pixel(where) == colour,
                     qPrintable(QStringLiteral("%1: the face at (%2, %3) is %4, not %5")
                                    .arg(when).arg(where.x()).arg(where.y())
                                    .arg(Named(image.pixel(where)), Named(colour))));
        const struct {
            const char* what;
            QRect area;
            QRgb face;
            double least;
        } texts[] = {{"balance", kBalance, kYellow, 4.5}, {"reader caption", kCaption, kOrange, 3.0}};
        for (const auto& text : texts) {
            const TextOnFace shown = Measure(image, text.area, text.face, text.least);
            QVERIFY2(shown.reaching >= kLeastTextPixels,
                     qPrintable(QStringLiteral("%1: the %2 is drawn in %3, %4:1 on its face; %5 pixels reach %6:1")
                                    .arg(when, QLatin1String(text.what), Named(shown.ink))
                                    .arg(shown.best, 0, 'f', 2).arg(shown.reaching).arg(text.least)));
        }
    }

private slots:
    void initTestCase()
    {
        PrepareHostApplication();
        ownStyle_ = QApplication::style()->name();
        ownPalette_ = QApplication::palette();
    }

    void init()
    {
        window_ = std::make_unique<HostedWindow>();
        QVERIFY(window_->Activate());
        window_->Find<QPushButton>("Command1")->click();  // the balance box shows text
    }

    void cleanup()
    {
        window_.reset();
        QApplication::setStyle(ownStyle_);
        QApplication::setPalette(ownPalette_);
    }

    void textsReadInEveryTheme_data()
    {
        QTest::addColumn<Theme>("theme");
        const QColor nearWhite(238, 238, 236);
        QTest::newRow("dark palette") << Theme{{}, ThemePalette({{QPalette::Window, QColor(53, 53, 53)},
                                                                 {QPalette::WindowText, nearWhite},
                                                                 {QPalette::Base, QColor(45, 45, 45)},
                                                                 {QPalette::Text, nearWhite},
                                                                 {QPalette::Button, QColor(53, 53, 53)},
                                                                 {QPalette::ButtonText, nearWhite},
                                                                 {QPalette::BrightText, Qt::white},
                                                                 {QPalette::HighlightedText, Qt::white},
                                                                 {QPalette::ToolTipText, Qt::white}})};
        QTest::newRow("high-contrast palette, white on black")
            << Theme{{}, ThemePalette({{QPalette::Window, Qt::black},
                                       {QPalette::WindowText, Qt::white},
                                       {QPalette::Base, Qt::black},
                                       {QPalette::Text, Qt::white},
                                       {QPalette::Button, Qt::black},
                                       {QPalette::ButtonText, Qt::white},
                                       {QPalette::BrightText, Qt::white},
                                       {QPalette::Highlight, QColor(26, 235, 255)},
                                       {QPalette::HighlightedText, Qt::black},
                                       {QPalette::ToolTipText, Qt::white}})};
        QTest::newRow("Adwaita-Dark style") << Theme{QStringLiteral("Adwaita-Dark"), {}};
        QTest::newRow("Adwaita-HighContrastInverse style") << Theme{QStringLiteral("Adwaita-HighContrastInverse"), {}};
    }

    void textsReadInEveryTheme()
    {
        QFETCH(Theme, theme);
        Apply(theme);
        QVERIFY2(QApplication::palette().color(QPalette::Text).lightness() > 200, "the theme's text is not light");
        if (!theme.style.isEmpty())
            CheckReadable(*window_, QStringLiteral("style changed while open"));
        if (QTest::currentTestFailed())
            return;
        HostedWindow opened;
        QVERIFY(opened.Activate());
        opened.Find<QPushButton>("Command1")->click();
        CheckReadable(opened, QStringLiteral("opened under it"));
    }

    void aThemeTextColourThatReadsIsUsed()
    {
        // Light text in boxes and on buttons, but dark green for text on the
        // window: both texts take the green rather than black.
        const QColor green(0, 70, 0);
        Apply({{}, ThemePalette({{QPalette::Text, QColor(238, 238, 236)},
                                 {QPalette::ButtonText, QColor(238, 238, 236)},
                                 {QPalette::WindowText, green}})});
        HostedWindow opened;
        QVERIFY(opened.Activate());
        opened.Find<QPushButton>("Command1")->click();
        const QImage image = opened.Form().grab().toImage();
        const TextOnFace caption = Measure(image, kCaption, kOrange, 3.0);
        QCOMPARE(Named(caption.ink), Named(green.rgb()));
        const TextOnFace balance = Measure(image, kBalance, kYellow, 4.5);
        QVERIFY2(qGreen(balance.ink) > qRed(balance.ink) + 30 && qGreen(balance.ink) > qBlue(balance.ink) + 30,
                 qPrintable(QStringLiteral("the balance is drawn in %1").arg(Named(balance.ink))));
    }

    void theToolkitsOwnThemeIsLeftAsItIs()
    {
        // Its black text reads on both faces, and stays black: a round trip
        // through a dark style leaves the window exactly as it was.
        const QImage before = window_->Form().grab().toImage();
        QCOMPARE(Named(Measure(before, kCaption, kOrange, 3.0).ink), Named(ownPalette_.color(QPalette::ButtonText).rgb()));
        Apply({QStringLiteral("Adwaita-Dark"), {}});
        QApplication::setStyle(ownStyle_);
        QApplication::setPalette(ownPalette_);
        QApplication::processEvents();
        const QImage after = window_->Form().grab().toImage();
        QVERIFY2(after == before, "the window differs after the toolkit's own style came back");
    }

    void theCoinSlotKeepsItsFixedRed()
    {
        Apply({QStringLiteral("Adwaita-Dark"), {}});
        window_->Find<korvessa::TextBox>("Text2")->SetText(u"8");  // its message box is answered
        const QImage image = window_->Form().grab().toImage();
        const QRect coins = window_->Find<korvessa::TextBox>("Text2")->geometry().adjusted(3, 3, -3, -3);
        const QRgb ink = Measure(image, coins, kYellow, 3.0).ink;
        QVERIFY2(qRed(ink) > 200 && qGreen(ink) < 60 && qBlue(ink) < 60,
                 qPrintable(QStringLiteral("the coin slot's text is drawn in %1").arg(Named(ink))));
    }
};

QTEST_MAIN(ThemesTest)
#include "tst_themes.moc"
