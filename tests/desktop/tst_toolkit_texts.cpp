// The toolkit's own texts in the window follow the project's locale 2052:
// the message box's only button and the text boxes' context menu read in
// Simplified Chinese, from Qt's translations as the system installs them.

#include "form.h"
#include "korvessa_project.h"
#include "message_box.h"
#include "project.h"
#include "text_box.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace korvessa;

class TestToolkitTexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void messageBoxButtonReadsOk();
    void contextMenuOfEachBoxIsChinese_data();
    void contextMenuOfEachBoxIsChinese();

private:
    std::unique_ptr<Form> form_;
};

void TestToolkitTexts::initTestCase()
{
    PrepareApplication(KorvessaProject());
    form_ = KorvessaProject().StartUpObject();
}

void TestToolkitTexts::messageBoxButtonReadsOk()
{
    // ShowMessage blocks in the box's own event loop, so the box is read,
    // and closed, from a timer that fires inside that loop.
    QStringList buttonTexts;
    bool sawBox = false;
    QTimer reader;
    connect(&reader, &QTimer::timeout, &reader, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        sawBox = true;
        for (QAbstractButton* button : box->buttons())
            buttonTexts << button->text();
        reader.stop();
        box->done(0);
    });
    reader.start(10);
    QTimer::singleShot(5000, &reader, [&reader] {
        // No box showed up: end whatever is modal so the test fails instead of hanging.
        reader.stop();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });

    ShowMessage(u"请投入2元");

    QVERIFY2(sawBox, "ShowMessage showed no modal QMessageBox");
    QCOMPARE(buttonTexts, QStringList{QStringLiteral("确定")});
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
    const std::unique_ptr<QMenu> menu(textBox->createStandardContextMenu());
    QStringList seen;
    for (const QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        seen << entry->objectName() + QStringLiteral("=") + entry->text();
        if (entry->objectName() == action) {
            QCOMPARE(entry->text().section(u'\t', 0, 0), text);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry %1 in the menu; it has: %2").arg(action, seen.join(QStringLiteral(", ")))));
}

QTEST_MAIN(TestToolkitTexts)
#include "tst_toolkit_texts.moc"
