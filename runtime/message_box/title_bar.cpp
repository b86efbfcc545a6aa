// SPDX-License-Identifier: MIT
#include "title_bar.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>

// Qt leaves a fixed margin beside the title for everything else in the bar,
// which a window manager's icon and its minimize, maximize and close buttons
// fill on their own: a box for a short message came out so narrow that its
// title bar showed no title. How a window manager draws its frame is not
// the program's to measure, so the room is what Qt's own title bar takes, at
// the desktop's font size and scale: bold, as most window managers draw a
// title (and never narrower than regular), centred over the whole bar, as
// openbox, Mutter and KWin centre it, and clear on either side of the
// style's icon and buttons, whichever side needs more, by the gap the style
// leaves between two buttons.

namespace korvessa {
namespace {

// The narrowest title bar that shows the whole title centred over it.
int TitleBarWidth(const QString& title, const QStyle& style)
{
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);

    // Where the style's title bar puts the icon on the left and the buttons
    // on the right, at a width that holds them all with room to spare.
    QStyleOptionTitleBar bar;
    bar.fontMetrics = QFontMetrics(font);
    bar.text = title;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                        Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    bar.rect = QRect(0, 0, 1000, style.pixelMetric(QStyle::PM_TitleBarHeight, &bar));
    const auto place = [&](QStyle::SubControl control) {
        return style.subControlRect(QStyle::CC_TitleBar, &bar, control);
    };
    const QRect icon = place(QStyle::SC_TitleBarSysMenu);
    const QRect minimize = place(QStyle::SC_TitleBarMinButton);
    const QRect maximize = place(QStyle::SC_TitleBarMaxButton);

    // The title keeps from each button the gap the style leaves between two.
    const int gap = std::max(maximize.left() - minimize.right() - 1, 0);
    const int left = icon.right() + 1 - bar.rect.left();
    const int right = bar.rect.right() + 1 - minimize.left();
    return bar.fontMetrics.horizontalAdvance(title) + 2 * (std::max(left, right) + gap);
}

}  // namespace

void MakeRoomForTitle(QMessageBox& box)
{
    // The box sizes itself to its layout whenever it is shown, so the width
    // goes in as a spacer no taller than nothing, across the top row.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr)
        return;
    const int screenWidth = box.screen()->availableGeometry().width();
    const int width = std::min(TitleBarWidth(box.windowTitle(), *box.style()), screenWidth);
    const QMargins margins = grid->contentsMargins() + box.contentsMargins();
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  0, 0, 1, grid->columnCount());
}

}  // namespace korvessa
