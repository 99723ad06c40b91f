#pragma once

#include <QString>

// What a merge makes: one text file, or an EPUB book with a table of contents.
enum class OutputFormat { Text, Epub };

// An output named "….epub" (any case) is a book; every other name a text.
inline OutputFormat outputFormatForPath(const QString &path)
{
    return path.endsWith(QLatin1String(".epub"), Qt::CaseInsensitive) ? OutputFormat::Epub : OutputFormat::Text;
}

// What a book says about itself besides its chapters. An empty language is
// decided from the text (or from the Chinese conversion, when there is one).
struct BookInfo
{
    QString title;
    QString author;
    QString coverPath; // empty: no cover
    QString language;  // a BCP 47 tag such as "zh-CN"
};
