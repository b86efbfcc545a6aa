// SPDX-License-Identifier: MIT
#include "project.h"

#include "accessible_message_box.h"
#include "accessible_text_box.h"
#include "application.h"
#include "fixed_captions.h"
#include "font_fallback.h"
#include "form.h"
#include "message_box_setup.h"
#include "standard_streams.h"
#include "start_up_work.h"
#include "toolkit_translations.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace korvessa {
namespace {

QLocale LocaleFromId(int localeId)
{
    switch (localeId) {
    case 2052:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case 1033:
        return QLocale(QLocale::English, QLocale::UnitedStates);
    }
    return QLocale::system();
}

QString FromU16(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// Ends the process with the event loop's status while Qt is still set up.
// On Wayland, Qt 6.4 can deadlock tearing down its connection: the display's
// destructor waits for its event thread, which waits for a read the main
// thread prepared and never makes, and the process outlives its window.
// Nothing is left to save, and the system takes back the rest.
[[noreturn]] void EndBeforeTeardown(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();  // what the end of the process would have checked
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

int Run(int argc, char** argv, const ProjectDescription& project)
{
    SecureStandardStreams();
    const std::unique_ptr<QApplication> application =
        StartApplication(argc, argv, FromU16(project.Title).toStdString());
    PrepareApplication(project);
    const std::unique_ptr<Form> form = OpenStartUpForm(project);
    EndStartAtFirstFrame(*form);
    ScheduleStartUpWork(*form);
    const int status = QApplication::exec();
    if (QApplication::platformName() == QLatin1String("wayland"))
        EndBeforeTeardown(status);
    return status;
}

}  // namespace

void PrepareApplication(const ProjectDescription& project)
{
    // The title goes into the application name, not the display name: Qt
    // appends a display name to every window title on Linux.
    QApplication::setApplicationName(FromU16(project.Title));
    // The desktop finds the window's name and icon in its entry by this
    // name: the app id on Wayland. On X it matches the window's class, the
    // application name, by the entry's StartupWMClass.
    QGuiApplication::setDesktopFileName(FromU16(project.DesktopEntry));
    const QLocale locale = LocaleFromId(project.Locale);
    QLocale::setDefault(locale);
    InstallToolkitTranslations(locale);
    InstallFontFallbacks(project.Fonts);
    SetMessageBoxFace(FallbackFace(FromU16(project.MessageFont)));
    InstallAccessibleTextBox();
    InstallAccessibleMessageBox();
}

std::unique_ptr<Form> OpenStartUpForm(const ProjectDescription& project)
{
    std::unique_ptr<Form> form = project.StartUpObject();
    NameFallbackFaces(*form);
    DrawFixedCaptionsInTheirFaceAlone(*form);
    emit form->Load();
    form->show();
    return form;
}

void RunProject(int argc, char** argv, const ProjectDescription& project)
{
    std::exit(Run(argc, argv, project));
}

}  // namespace korvessa
