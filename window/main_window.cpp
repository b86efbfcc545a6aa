// SPDX-License-Identifier: MIT
#include "main_window.h"

#include "message_box.h"
#include "readable_text.h"
#include "ui_form1.h"

#include <QPushButton>

namespace korvessa {

Form1::Form1(QWidget* parent) : Form(parent), ui_(std::make_unique<Ui::Form1>())
{
    ui_->setupUi(this);
    // The reader button holds the focus when the window opens: Enter or Space swipes.
    ui_->Command1->setFocus();
    // A screen reader says a window's description after its title: the banner's words.
    setAccessibleDescription(ui_->Label1->text());
    // The balance and the reader's caption are in the theme's colours, on
    // faces form1.ui fixes; a dark theme's light text would not read there.
    KeepTextReadable(ui_->Text1, QPalette::Text, QPalette::Base);
    KeepTextReadable(ui_->Command1, QPalette::ButtonText, QPalette::Button);

    connect(this, &Form::Load, this, [this] { InitFareState(state_); });
    connect(ui_->Command1, &QPushButton::clicked, this, [this] { ui_->Text1->SetText(SwipeCard(state_)); });
    connect(ui_->Text2, &TextBox::Change, this, [this] { ShowMessage(CheckCoin(state_, ui_->Text2->Text())); });
}

Form1::~Form1() = default;

}  // namespace korvessa
