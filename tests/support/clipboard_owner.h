// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

#include <csignal>

// The X clipboard, owned and served by xclip, as any program a passenger
// copies from would own it: whoever pastes fetches the text from xclip over
// the X server, a large one in pieces. Holds the clipboard until another
// program takes it or this object goes. Needs Qt's X platform and xclip.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const QString& text)
    {
        QSignalSpy taken(QApplication::clipboard(), &QClipboard::changed);
        xclip_.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                               QStringLiteral("-in"), QStringLiteral("-quiet")});
        if (!xclip_.waitForStarted())
            qFatal("xclip did not start: %s", qPrintable(xclip_.errorString()));
        xclip_.write(text.toUtf8());
        xclip_.closeWriteChannel();
        if (!taken.wait(20'000))
            qFatal("xclip did not take the clipboard within 20 s");
    }
    ~ClipboardOwner()
    {
        ::kill(static_cast<pid_t>(xclip_.processId()), SIGCONT);
        xclip_.kill();
        xclip_.waitForFinished();
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Stops it where it is: it keeps the clipboard and answers nothing.
    void Hang() { ::kill(static_cast<pid_t>(xclip_.processId()), SIGSTOP); }

private:
    QProcess xclip_;
};
