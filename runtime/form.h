// SPDX-License-Identifier: MIT
#pragma once

// A window of the program, as the runtime hosts it: a widget with a Load
// event. How it is laid out and what its handlers do is the program's; the
// runtime only creates it, raises Load and shows it (project.h).

#include <QWidget>

namespace korvessa {

// A window of the program, as the runtime hosts it. The runtime raises Load
// once, after the window and its controls exist and before it is first shown.
class Form : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

signals:
    void Load();
};

}  // namespace korvessa
