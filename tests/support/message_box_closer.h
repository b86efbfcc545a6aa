#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

// Answers every modal message box as a passenger would, pressing Enter on it,
// and keeps what each box showed. Runs inside the box's own event loop, so
// the code that opened the box carries on once it is closed.
class MessageBoxCloser : public QObject {
public:
    struct SeenBox {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons standardButtons;
        QStringList buttonTexts;
        QSize size;  // the client area, without the window manager's frame
    };

    MessageBoxCloser()
    {
        connect(&timer_, &QTimer::timeout, this, &MessageBoxCloser::CloseOpenBox);
        timer_.start(1);
    }

    [[nodiscard]] const QList<SeenBox>& Seen() const { return seen_; }
    [[nodiscard]] QStringList SeenTexts() const
    {
        QStringList texts;
        for (const SeenBox& box : seen_)
            texts << box.text;
        return texts;
    }
    void Forget() { seen_.clear(); }

private:
    void CloseOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (box != lastBox_) {
            lastBox_ = box;
            SeenBox seen{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), {}, box->size()};
            for (const QAbstractButton* button : box->buttons())
                seen.buttonTexts << button->text();
            seen_ << seen;
        }
        QTest::keyClick(box, Qt::Key_Return);
    }

    QTimer timer_;
    QList<SeenBox> seen_;
    QPointer<QMessageBox> lastBox_;
};
