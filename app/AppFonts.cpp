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

// Only the widgets whose font is set to the design face: the others inherit it.
void setFamiliesOfDesignFace(QWidget *window, const QStringList &families)
{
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

} // namespace

void installFontFallbacks()
{
    if (QFontDatabase::hasFamily(designFace))
        return;
    // The CJK face first: its Latin letters are as narrow as the design face's,
    // and a text drawn from one face needs no fallback looked up and opened.
    // An installed face is one of the listed families: no alias to resolve
    // for it (about 0.3 ms).
    QStringList faces = systemSansFaces();
    if (QFontDatabase::families().contains(chineseFace, Qt::CaseInsensitive))
        faces.prepend(chineseFace);
    QFont::insertSubstitutions(designFace, faces);
}

void nameStandInFace(QWidget *window)
{
    // The faces in the same order: Qt draws from the first, and the others
    // come before fontconfig's for a letter the first lacks.
    const QStringList standIns = QFont::substitutes(designFace);
    if (standIns.isEmpty())
        return;
    setFamiliesOfDesignFace(window, standIns);
}

void drawBoldFromRegularFace(QWidget *window)
{
    // The CJK bold face is a file of its own, which FreeType takes about 5 ms
    // to open. The children inherit the style, so the bold welcome text, and
    // the list header that Qt measures in bold, are drawn from the regular
    // face made bold. Asked of the styled font, which the window draws with
    // anyway, the question loads no face for nothing (about 0.5 ms).
    QFont font = window->font();
    font.setStyleName(u"Regular"_s);
    if (QFontInfo(font).family() == chineseFace)
        window->setFont(font);
}

// The design face is narrow; a substitute can be wider, and the welcome text
// must not run under the banner or be cut.
void fitTextToWidth(QLabel *label)
{
    const QFont design = label->font();
    const int designSize = design.pixelSize() > 0
                               ? design.pixelSize()
                               : qRound(design.pointSizeF() * label->logicalDpiY() / 72.0);
    if (designSize <= 8)
        return;
    const QString text = label->text();
    const int width = label->width();
    QFont font = design;
    const auto advanceAt = [&](int pixelSize) {
        font.setPixelSize(pixelSize);
        return QFontMetrics(font).horizontalAdvance(text);
    };
    // Each size measured loads the face at that size and reads its layout
    // tables anew, about 0.7 ms for a CJK face. The text at the size of the
    // widget around it, which the window draws with anyway, gives the size
    // in proportion; then only the sizes next to it are measured, and where
    // the text fits as it is, only the font it is drawn with.
    qreal estimate = 0; // the text's advance at the design size
    if (const QWidget *around = label->parentWidget(); around && around->font().pointSizeF() > 0) {
        QFont reference = design;
        reference.setPointSizeF(around->font().pointSizeF());
        const int referenceSize = qRound(reference.pointSizeF() * label->logicalDpiY() / 72.0);
        if (referenceSize > 0)
            estimate = QFontMetricsF(reference).horizontalAdvance(text) * designSize / referenceSize;
    }
    if (estimate <= width && QFontMetrics(design).horizontalAdvance(text) <= width)
        return;
    int pixelSize = estimate <= width ? designSize : std::clamp(int(designSize * width / estimate), 8, designSize);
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
    // A face standing in for the design face means it is missing (installFontFallbacks()).
    if (QFont::substitute(designFace) != designFace || !QFontDatabase::hasFamily(designFace)
        || QFontDatabase::writingSystems(designFace).contains(QFontDatabase::SimplifiedChinese))
        return;
    QStringList families{designFace};
    for (const QString &face : {u"Microsoft YaHei"_s, u"SimSun"_s}) {
        if (QFontDatabase::hasFamily(face))
            families.append(face);
    }
    families.append(systemSansFaces());
    families.removeDuplicates();
    setFamiliesOfDesignFace(window, families);
}
