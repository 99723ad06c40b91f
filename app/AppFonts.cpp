#include "app/AppFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

const QString designFace = u"MS Sans Serif"_s;

QStringList systemSansFaces()
{
    QFont sans(u"Sans Serif"_s);
    sans.setStyleHint(QFont::SansSerif);
    return {sans.defaultFamily(), QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()};
}

} // namespace

void installFontFallbacks()
{
    if (QFontDatabase::hasFamily(designFace))
        return;
    QFont::insertSubstitutions(designFace, systemSansFaces());
}

void addChineseFallbacks(QWidget *window)
{
    if (!QFontDatabase::hasFamily(designFace)
        || QFontDatabase::writingSystems(designFace).contains(QFontDatabase::SimplifiedChinese))
        return;
    QStringList families{designFace};
    for (const QString &face : {u"Microsoft YaHei"_s, u"SimSun"_s}) {
        if (QFontDatabase::hasFamily(face))
            families.append(face);
    }
    families.append(systemSansFaces());
    families.removeDuplicates();
    // Only the widgets whose font is set to the design face: the others inherit it.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *widget : widgets) {
        if (!widget->testAttribute(Qt::WA_SetFont) || widget->font().family() != designFace)
            continue;
        QFont font = widget->font();
        font.setFamilies(families);
        widget->setFont(font);
    }
}
