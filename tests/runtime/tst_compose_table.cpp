// SPDX-License-Identifier: MIT
// The compose table loaded ahead, on Qt's own X platform and compose input
// method: once a text box has had the focus, the table is there even when
// its file is gone by the first key, and loading it typed nothing and moved
// no focus. Left to the first key, the same sequence finds no table.
//
// Qt loads the table once a process, so each case runs in a process of its
// own: CTest runs the executable once for each, naming the case.

#include "compose_table.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <initializer_list>

namespace {

// A sequence no system table has, and what it types.
constexpr char kComposeFile[] = "<Multi_key> <k> <o> : \"KO\"\n";
const QString kComposed = QStringLiteral("KO");

QPlatformInputContext* InputContext()
{
    return QGuiApplicationPrivate::platformIntegration()->inputContext();
}

// Gives the input method the key presses of a sequence, as Qt's X platform
// does for each key pressed on the keyboard.
void Type(std::initializer_list<unsigned> keysyms)
{
    for (const unsigned keysym : keysyms) {
        const QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, 0, keysym, 0);
        (void)InputContext()->filterEvent(&press);
    }
}

// A button with the focus and a text box beside it.
class Window {
public:
    Window()
    {
        auto* layout = new QHBoxLayout(&window_);
        layout->addWidget(button_);
        layout->addWidget(text_);
        button_->setFocus();
        window_.show();
    }

    [[nodiscard]] bool Activate()
    {
        if (!QTest::qWaitForWindowExposed(&window_))
            return false;
        window_.activateWindow();
        return QTest::qWaitForWindowActive(&window_);
    }

    [[nodiscard]] QLineEdit& Text() const { return *text_; }

private:
    QWidget window_;
    QPushButton* button_ = new QPushButton(QStringLiteral("OK"));
    QLineEdit* text_ = new QLineEdit;
};

// Counts every key and input method event the application delivers.
class KeysSeen : public QObject {
public:
    KeysSeen() { QApplication::instance()->installEventFilter(this); }
    ~KeysSeen() override { QApplication::instance()->removeEventFilter(this); }
    KeysSeen(const KeysSeen&) = delete;
    KeysSeen& operator=(const KeysSeen&) = delete;

    [[nodiscard]] int Count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
            type == QEvent::InputMethod)
            ++count_;
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

}  // namespace

class ComposeTableTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(folder_.isValid());
        QFile file(ComposeFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(kComposeFile) > 0);
        file.close();
        qputenv("XCOMPOSEFILE", QFile::encodeName(ComposeFile()));
    }

    void init()
    {
        if (ranOne_)
            QSKIP("Qt loads the compose table once a process: run one case at a time, as CTest does");
        ranOne_ = true;
    }

    void loadedOnceATextBoxHasTheFocus()
    {
        Window window;
        QVERIFY(window.Activate());
        const QPointer<QObject> loader = korvessa::LoadComposeTableOnFirstTextFocus();
        QVERIFY2(loader, "nothing waits to load the compose table");

        {
            const KeysSeen keys;
            window.Text().setFocus();
            QTRY_VERIFY2_WITH_TIMEOUT(loader.isNull(), "the table was not loaded", 5000);
            QCOMPARE(keys.Count(), 0);
        }
        QCOMPARE(QApplication::focusWidget(), &window.Text());
        QCOMPARE(window.Text().text(), QString());

        QVERIFY(QFile::remove(ComposeFile()));
        Type({XKB_KEY_Multi_key, XKB_KEY_k, XKB_KEY_o});
        QCOMPARE(window.Text().text(), kComposed);
    }

    void leftToTheFirstKeyTheFileMustStillBeThere()
    {
        Window window;
        QVERIFY(window.Activate());
        window.Text().setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &window.Text());

        QVERIFY(QFile::remove(ComposeFile()));
        Type({XKB_KEY_Multi_key, XKB_KEY_k, XKB_KEY_o});
        QCOMPARE(window.Text().text(), QString());
    }

    // Run with QT_IM_MODULE=none: Qt then has no input method at all.
    void nothingToLoadWithoutTheComposeInputMethod()
    {
        QVERIFY(InputContext() == nullptr);
        QVERIFY(korvessa::LoadComposeTableOnFirstTextFocus() == nullptr);
    }

private:
    [[nodiscard]] QString ComposeFile() const { return folder_.filePath(QStringLiteral("Compose")); }

    QTemporaryDir folder_;
    bool ranOne_ = false;
};

QTEST_MAIN(ComposeTableTest)
#include "tst_compose_table.moc"
