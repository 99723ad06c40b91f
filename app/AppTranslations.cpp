#include "AppTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

using namespace Qt::StringLiterals;

namespace {

bool loadFirst(QTranslator *translator, const QString &name, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (translator->load(name, folder))
            return true;
    }
    return false;
}

} // namespace

InterfaceTranslations interfaceTranslations(const QLocale &locale)
{
    // QLocale fills in the script a name leaves out: zh_TW, zh_HK, zh_MO and
    // zh_Hant are Traditional, zh, zh_CN and zh_SG Simplified. A script named
    // outright (zh_Hans_HK) is what its user chose to read.
    if (locale.language() == QLocale::Chinese && locale.script() == QLocale::TraditionalChineseScript)
        return { u"qtbase_zh_TW"_s, u"qoravin-txt-merger_zh_TW"_s };
    return { u"qtbase_zh_CN"_s, {} };
}

void installTranslations(QCoreApplication *app, const QLocale &locale)
{
    const InterfaceTranslations wanted = interfaceTranslations(locale);
    // Qt's own: built in where Qt is linked statically (Windows), else Qt's folder.
    auto *qt = new QTranslator(app);
    if (loadFirst(qt, wanted.qt, { u":/translations"_s, QLibraryInfo::path(QLibraryInfo::TranslationsPath) }))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    if (wanted.app.isEmpty())
        return;
    auto *own = new QTranslator(app);
    if (own->load(wanted.app, u":/i18n"_s))
        QCoreApplication::installTranslator(own);
    else
        delete own;
}
