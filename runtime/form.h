// SPDX-License-Identifier: MIT
#pragma once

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
