// SPDX-License-Identifier: MIT
// An input-method plugin that breaks as Qt loads it, for the tests of a
// program's start: with KORVESSA_BROKEN_INPUT_METHOD=crash it crashes, with
// "fatal" it ends in a fatal message of its own. Qt loads it where
// QT_IM_MODULE is "broken" and QT_PLUGIN_PATH names the folder above its
// platforminputcontexts/ folder.

#include <QObject>
#include <QtGlobal>

#include <csignal>
#include <cstdlib>
#include <cstring>

class BrokenInputMethod : public QObject {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QPlatformInputContextFactoryInterface.5.1" FILE "broken_input_method.json")

public:
    BrokenInputMethod()
    {
        const char* how = std::getenv("KORVESSA_BROKEN_INPUT_METHOD");
        if (how != nullptr && std::strcmp(how, "fatal") == 0)
            qFatal("broken input method: cannot find its dictionary");
        std::raise(SIGSEGV);
    }
};

#include "broken_input_method.moc"
