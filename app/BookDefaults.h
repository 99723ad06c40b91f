#pragma once

#include "BookInfo.h"

#include <QString>
#include <QStringList>

// What a book is called and shows before anyone says otherwise, for the
// window's book dialog and the command line alike.
namespace BookDefaults {

// The folder that holds the chapters: the deepest one every input lies in
// (for 书/卷一/… and 书/卷二/… that is 书), with "/" separators; empty when
// they share none but the file system's root.
QString chapterFolder(const QStringList &inputs);

// The chapter folder's name, else the output's name without its suffix.
QString title(const QStringList &inputs, const QString &outputPath);

// A picture in the folder named cover or 封面, .jpg, .jpeg or .png in any
// case (cover.jpg first, 封面.png last); empty when there is none.
QString coverIn(const QString &folder);

// Title and cover as above, the author given.
BookInfo forInputs(const QStringList &inputs, const QString &outputPath, const QString &author);

} // namespace BookDefaults
