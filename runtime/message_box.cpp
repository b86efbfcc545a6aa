#include "message_box.h"

#include "title_bar.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace korvessa {

void ShowMessage(std::u16string_view message)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringView(message.data(), static_cast<qsizetype>(message.size())).toString());
    box.setStandardButtons(QMessageBox::Ok);
    MakeRoomForTitle(box);
    box.exec();
}

}  // namespace korvessa
