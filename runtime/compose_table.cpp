// SPDX-License-Identifier: MIT
#include "compose_table.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLatin1StringView>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

#include <xkbcommon/xkbcommon-keysyms.h>

#include <chrono>

namespace korvessa {
namespace {

QPlatformInputContext* ComposeInputContext()
{
    QPlatformIntegration* integration = QGuiApplicationPrivate::platformIntegration();
    QPlatformInputContext* inputContext = integration != nullptr ? integration->inputContext() : nullptr;
    // How Qt itself tells its compose input method from the others.
    if (inputContext == nullptr || inputContext->objectName() != QLatin1StringView("QComposeInputContext"))
        return nullptr;
    return inputContext;
}

// Waits for a widget that takes text to get the focus, then loads the table
// once and goes.
class ComposeTableLoader : public QObject {
public:
    explicit ComposeTableLoader(QPlatformInputContext& inputContext)
        : QObject(QGuiApplication::instance()), inputContext_(&inputContext)
    {
        connect(qGuiApp, &QGuiApplication::focusObjectChanged, this, [this] {
            if (TextHasTheFocus())
                later_.start();
        });
        // After what the focus change itself draws.
        later_.setSingleShot(true);
        later_.setInterval(kAfterTheFocusChange);
        connect(&later_, &QTimer::timeout, this, &ComposeTableLoader::Load);
        if (TextHasTheFocus())
            later_.start();
    }

private:
    static constexpr std::chrono::milliseconds kAfterTheFocusChange{20};

    // The input method goes with the platform, which the application object
    // takes down before its children, this among them.
    [[nodiscard]] bool TextHasTheFocus() const { return inputContext_ && inputContext_->inputMethodAccepted(); }

    void Load()
    {
        // The focus may have moved on to a widget that takes no text, where
        // the input method would not look at the key.
        if (!TextHasTheFocus())
            return;
        // The input method loads its table on the first key press it is
        // given while a widget that takes text has the focus. Shift is in no
        // compose sequence, and it lets Shift through unused.
        const QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier, 0, XKB_KEY_Shift_L, 0);
        (void)inputContext_->filterEvent(&shift);
        deleteLater();
    }

    QPointer<QPlatformInputContext> inputContext_;
    QTimer later_;
};

}  // namespace

QObject* LoadComposeTableOnFirstTextFocus()
{
    QPlatformInputContext* inputContext = ComposeInputContext();
    return inputContext != nullptr ? new ComposeTableLoader(*inputContext) : nullptr;
}

}  // namespace korvessa
