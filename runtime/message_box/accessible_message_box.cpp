// SPDX-License-Identifier: MIT
#include "accessible_message_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMessageBox>
#include <QString>

namespace korvessa {
namespace {

class AccessibleMessageBox : public QAccessibleWidget {
public:
    explicit AccessibleMessageBox(QMessageBox* box) : QAccessibleWidget(box, QAccessible::Dialog) {}

    // Asked each time: the interface may be made before the box has its icon.
    QAccessible::Role role() const override
    {
        switch (Box()->icon()) {
        case QMessageBox::Warning:
        case QMessageBox::Critical:
            return QAccessible::AlertMessage;
        case QMessageBox::NoIcon:
        case QMessageBox::Information:
        case QMessageBox::Question:
            return QAccessible::Dialog;
        }
        return QAccessible::Dialog;
    }

    // The message is the box's description too: a screen reader reads a
    // dialog's description after its title, while it reads the dialog's loose
    // labels only when they hold three words or more, counting words by the
    // blanks between them, which a Chinese sentence does not have.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return Box()->text();
        if (type == QAccessible::Description && Box()->accessibleDescription().isEmpty())
            return Box()->text();
        return QAccessibleWidget::text(type);
    }

private:
    [[nodiscard]] QMessageBox* Box() const { return static_cast<QMessageBox*>(object()); }
};

QAccessibleInterface* MakeAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(QMessageBox::staticMetaObject.className()))
        return new AccessibleMessageBox(static_cast<QMessageBox*>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibleMessageBox()
{
    // The factory installed last is asked first, before Qt's own widgets.
    QAccessible::installFactory(&MakeAccessible);
}

}  // namespace korvessa
