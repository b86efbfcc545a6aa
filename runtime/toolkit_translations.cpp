// SPDX-License-Identifier: MIT
#include "toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTranslator>

namespace korvessa {
namespace {

// The last translator made. Owned by the application object, so it lives as
// long as the texts it translates; kept where nothing loaded too, so that a
// locale without Qt's translation is looked for once.
QPointer<QTranslator> translator;

}  // namespace

void InstallToolkitTranslations(const QLocale& locale)
{
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

void EnsureToolkitTranslations()
{
    if (translator.isNull())
        InstallToolkitTranslations(QLocale());
}

}  // namespace korvessa
