#include "app/AppFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

using namespace Qt::StringLiterals;

void installFontFallbacks()
{
    const QString designFace = u"MS Sans Serif"_s;
    if (QFontDatabase::hasFamily(designFace))
        return;
    QFont sans(u"Sans Serif"_s);
    sans.setStyleHint(QFont::SansSerif);
    const QStringList fallbacks = {sans.defaultFamily(),
                                   QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
    QFont::insertSubstitutions(designFace, fallbacks);
}
