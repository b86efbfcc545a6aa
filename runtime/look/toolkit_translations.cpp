// SPDX-License-Identifier: MIT
#include "toolkit_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QTranslator>

namespace korvessa {

void EnsureToolkitTranslations()
{
    // Owned by the application object, so it lives as long as the texts it
    // translates; kept where nothing loaded too, so that a locale without
    // Qt's translation is looked for once.
    static QPointer<QTranslator> translator;
    if (!translator.isNull())
        return;
    translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

}  // namespace korvessa
