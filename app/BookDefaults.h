#pragma once

#include "BookInfo.h"

#include <QString>
#include <QStringList>

// What a book is called and shows before anyone says otherwise, for the
// window's book dialog and the command line alike.
namespace BookDefaults {

// The name of the folder that holds the chapters (PathRules' commonFolder()),
// else the output's name without its suffix.
QString title(const QStringList &inputs, const QString &outputPath);

// A picture in the folder named cover or 封面, .jpg, .jpeg or .png in any
// case (cover.jpg first, 封面.png last); empty when there is none.
QString coverIn(const QString &folder);

// Title and cover as above (the cover from the chapters' folder), the author given.
BookInfo forInputs(const QStringList &inputs, const QString &outputPath, const QString &author);

} // namespace BookDefaults
