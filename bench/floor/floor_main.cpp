// SPDX-License-Identifier: MIT
// The floor of the start-up benchmark: the least a Qt Widgets program does to
// show the fare box window (floor_window.h). Whatever the real program takes
// beyond this is what our own code adds.
//
// The Windows font names have no face on Debian, and the program falls back
// to the AR PL GB2312 faces the project installs. The floor names those faces
// outright, so that both draw the same pixels. With --qt-fonts it leaves the
// names to Qt's own fallback instead, which draws every caption in one face:
// the figure that shows what the second face costs.

#include "floor_window.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (!QApplication::arguments().contains(QStringLiteral("--qt-fonts")))
        korvessa::bench::NameFloorFaces();
    const std::unique_ptr<QWidget> window = korvessa::bench::MakeFloorWindow();
    window->show();
    return QApplication::exec();
}
