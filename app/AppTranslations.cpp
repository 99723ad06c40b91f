#include "app/AppTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

using namespace Qt::StringLiterals;

void installQtTranslations(QCoreApplication *app)
{
    auto *translator = new QTranslator(app);
    // Built in where Qt is linked statically (Windows), else Qt's own folder.
    // Missing translation files leave Qt's English texts: not worth stopping for.
    for (const QString &folder : {u":/translations"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QLocale(QLocale::Chinese, QLocale::China), u"qtbase"_s, u"_"_s, folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}
