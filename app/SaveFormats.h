#pragma once

#include "BookInfo.h"

#include <QString>

class QFileDialog;

// The save dialog's choice between a text file and a book.
namespace SaveFormats {

// Offers "文本文档(*.txt)", first and chosen, then "EPUB 电子书(*.epub)". The
// suffix a name typed without one gets follows the chosen filter (the dialog
// itself turns a proposed name's suffix to the filter's).
void offer(QFileDialog *dialog);

// The output an accepted dialog names. Under the book's filter, a name
// ending in neither ".epub" nor ".txt" (雨夜.上) gets ".epub": the user asked
// for a book. Its format is outputFormatForPath() of it.
QString chosenPath(const QFileDialog &dialog);

} // namespace SaveFormats
