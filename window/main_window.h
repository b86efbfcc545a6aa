// SPDX-License-Identifier: MIT
#pragma once

#include "fare_state.h"
#include "form.h"

#include <memory>

namespace Ui {
class Form1;
}

namespace korvessa {

// The fare box window: the banner, the balance box Text1, the card reader
// button Command1 and the coin slot Text2, laid out in form1.ui. It owns the
// one FareState and binds three events to the fare rules; it decides nothing
// itself and only moves texts between the controls and those rules.
class Form1 : public Form {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

private:
    std::unique_ptr<Ui::Form1> ui_;
    FareState state_;
};

}  // namespace korvessa
