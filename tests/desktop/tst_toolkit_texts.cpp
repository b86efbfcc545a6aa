// SPDX-License-Identifier: MIT
// The toolkit's own texts in the window follow the project's locale 2052:
// the message box's only button and the text boxes' context menu read in
// Simplified Chinese, from Qt's translations as the system installs them,
// whichever shows first: the menu in the run of every test in order, the box
// in a run of its test alone (tests/desktop/CMakeLists.txt).

#include "context_menu.h"
#include "form.h"
#include "korvessa_project.h"
#include "message_box.h"
#include "message_box_closer.h"
#include "message_box_setup.h"
#include "project.h"
#include "text_box.h"

#include <QApplication>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

#include <memory>

using namespace korvessa;

class TestToolkitTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // First: nothing else shows a toolkit text before the menu asks for it.
    void contextMenuOfEachBoxIsChinese_data();
    void contextMenuOfEachBoxIsChinese();
    // A box made ahead, and one made as the message comes.
    void messageBoxButtonReadsOk();

private:
    std::unique_ptr<Form> form_;
};

void TestToolkitTexts::initTestCase()
{
    PrepareApplication(KorvessaProject());
    form_ = KorvessaProject().StartUpObject();
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

void TestToolkitTexts::messageBoxButtonReadsOk()
{
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    PrepareMessageBoxes(*form_);
    const MessageBoxCloser closer;
    ShowMessage(u"请投入2元");
    QApplication::setActiveWindow(nullptr);
    ShowMessage(u"请投入2元");
    QCOMPARE(closer.Seen().size(), 2);
    QCOMPARE(closer.Seen().first().buttonTexts, QStringList{QStringLiteral("确定")});
    QCOMPARE(closer.Seen().last().buttonTexts, QStringList{QStringLiteral("确定")});
}

void TestToolkitTexts::contextMenuOfEachBoxIsChinese_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("action");  // the object name Qt gives the menu entry
    QTest::addColumn<QString>("text");    // its text, without the shortcut after the tab

    for (const QString& box : {QStringLiteral("Text1"), QStringLiteral("Text2")}) {
        const auto row = [&box](const char* what) -> QTestData& { return QTest::addRow("%s: %s", qPrintable(box), what); };
        row("undo") << box << QStringLiteral("edit-undo") << QStringLiteral("撤消(&U)");
        row("redo") << box << QStringLiteral("edit-redo") << QStringLiteral("重做(&R)");
        row("cut") << box << QStringLiteral("edit-cut") << QStringLiteral("剪切(&T)");
        row("copy") << box << QStringLiteral("edit-copy") << QStringLiteral("复制(&C)");
        row("paste") << box << QStringLiteral("edit-paste") << QStringLiteral("粘贴(&P)");
        row("delete") << box << QStringLiteral("edit-delete") << QStringLiteral("删除");
        row("select all") << box << QStringLiteral("select-all") << QStringLiteral("全选");
    }
}

void TestToolkitTexts::contextMenuOfEachBoxIsChinese()
{
    QFETCH(QString, box);
    QFETCH(QString, action);
    QFETCH(QString, text);

    auto* textBox = form_->findChild<TextBox*>(box);
    QVERIFY2(textBox != nullptr, qPrintable(QStringLiteral("the window has no text box %1").arg(box)));
    const QMap<QString, MenuEntry> menu = RightClickMenuEntries(*textBox);
    QStringList seen;
    for (auto entry = menu.cbegin(); entry != menu.cend(); ++entry)
        seen << entry.key() + QStringLiteral("=") + entry->text;
    QVERIFY2(menu.contains(action),
             qPrintable(QStringLiteral("no entry %1 in the menu; it has: %2").arg(action, seen.join(QStringLiteral(", ")))));
    QCOMPARE(menu.value(action).text.section(u'\t', 0, 0), text);
}

QTEST_MAIN(TestToolkitTexts)
#include "tst_toolkit_texts.moc"
