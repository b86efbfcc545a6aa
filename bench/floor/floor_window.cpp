// SPDX-License-Identifier: MIT
// The fare box window of the start-up benchmark's floor; see floor_window.h.

#include "floor_window.h"

#include "ui_form1.h"

#include <QFont>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <memory>

namespace korvessa::bench {

std::unique_ptr<QWidget> MakeFloorWindow()
{
    auto window = std::make_unique<QWidget>();
    Ui::Form1Floor form;
    form.setupUi(window.get());
    // As the program's window does: Enter or Space would swipe.
    form.Command1->setFocus();
    return window;
}

void NameFloorFaces()
{
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL SungtiL GB"));
    QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL KaitiM GB"));
}

}  // namespace korvessa::bench
