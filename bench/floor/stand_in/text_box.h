// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>

// What the floor's window, built from window/form1.ui, gets for the form's
// text boxes: Qt's own QPlainTextEdit with only what changes how an empty box
// looks (no scroll bars), and none of the program's handling of its text.
namespace korvessa::bench {

class FloorTextBox : public QPlainTextEdit {
public:
    explicit FloorTextBox(QWidget* parent = nullptr) : QPlainTextEdit(parent)
    {
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
};

}  // namespace korvessa::bench

// The name form1.ui gives the class. The form's own class is generated for
// the floor as Ui::Form1Floor, so that nothing of it is shared with the
// program's Ui::Form1 where both are linked into one benchmark.
namespace korvessa {
using TextBox = bench::FloorTextBox;
}
