#include "AppFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString designFace = u"MS Sans Serif"_s;
const QString chineseFace = u"Noto Sans CJK SC"_s;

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
    // The CJK face first: its Latin letters are as narrow as the design face's,
    // and a text drawn from one face needs no fallback looked up and opened.
    QStringList faces = systemSansFaces();
    if (QFontDatabase::hasFamily(chineseFace))
        faces.prepend(chineseFace);
    QFont::insertSubstitutions(designFace, faces);
}

void drawBoldFromRegularFace(QWidget *window)
{
    if (QFontInfo(window->font()).family() != chineseFace)
        return;
    // The CJK bold face is a file of its own, which FreeType takes about 5 ms
    // to open. The children inherit the style, so the bold welcome text, and
    // the list header that Qt measures in bold, are drawn from the regular
    // face made bold.
    QFont font = window->font();
    font.setStyleName(u"Regular"_s);
    window->setFont(font);
}

// The design face is narrow; a substitute can be wider, and the welcome text
// must not run under the banner or be cut.
void fitTextToWidth(QLabel *label)
{
    QFont font = label->font();
    const int designSize = QFontInfo(font).pixelSize(); // not known (-1) without a font database
    if (designSize <= 8)
        return;
    const int width = label->width();
    const auto advanceAt = [&](int pixelSize) {
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).horizontalAdvance(label->text());
    };
    // Each size shaped reads the face's layout tables anew, a CJK face's at
    // some cost. The letters' own widths need no shaping: they give the size
    // in proportion, and only the sizes next to it are shaped.
    const QFontMetricsF design(font);
    qreal letters = 0;
    for (const QChar c : label->text())
        letters += design.horizontalAdvance(c);
    int pixelSize = letters <= width ? designSize : std::clamp(int(designSize * width / letters), 8, designSize);
    while (pixelSize > 8 && advanceAt(pixelSize) > width)
        --pixelSize;
    while (pixelSize < designSize && advanceAt(pixelSize + 1) <= width)
        ++pixelSize;
    if (pixelSize == designSize)
        return;
    font.setPixelSize(pixelSize);
    label->setFont(font);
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
