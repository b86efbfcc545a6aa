#include "main_window.h"

#include "message_box.h"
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

    connect(this, &Form::Load, this, [this] { InitFareState(state_); });
    connect(ui_->Command1, &QPushButton::clicked, this, [this] { ui_->Text1->SetText(SwipeCard(state_)); });
    connect(ui_->Text2, &TextBox::Change, this, [this] { ShowMessage(CheckCoin(state_, ui_->Text2->Text())); });
}

Form1::~Form1() = default;

}  // namespace korvessa
