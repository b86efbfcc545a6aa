// SPDX-License-Identifier: MIT
#pragma once

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QWidget>
#include <QWindow>

struct MenuEntry {
    QString text;
    bool enabled = false;
};

// The entries of a text box's own context menu, each by the object name Qt
// gives it ("edit-undo", "edit-redo", ...), with its text and whether it can
// be chosen. Read from the real popup: the box is right-clicked through its
// window, as the window system delivers a click, and the menu that opens is
// read and closed. Empty when no menu opened within two seconds.
inline QMap<QString, MenuEntry> RightClickMenuEntries(QPlainTextEdit& box)
{
    QWidget* window = box.window();
    const QPoint middle = box.viewport()->mapTo(window, box.viewport()->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, middle);

    QPointer<QMenu> menu;
    if (!QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }, 2000))
        return {};
    QMap<QString, MenuEntry> entries;
    for (const QAction* action : menu->actions()) {
        if (!action->objectName().isEmpty())
            entries.insert(action->objectName(), {action->text(), action->isEnabled()});
    }
    menu->close();
    return entries;
}

// The same entries, each with whether it can be chosen.
inline QMap<QString, bool> RightClickMenu(QPlainTextEdit& box)
{
    QMap<QString, bool> enabled;
    const QMap<QString, MenuEntry> entries = RightClickMenuEntries(box);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        enabled.insert(it.key(), it->enabled);
    return enabled;
}
