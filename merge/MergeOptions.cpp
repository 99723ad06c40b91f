/*
 * Settles options that depend on each other before a merge uses them, and makes a one-line heading
 * from a shown name. Both option methods change a copy, so the caller's choices survive.
 */
#include "MergeOptions.h"

using namespace Qt::StringLiterals;

MergeOptions MergeOptions::normalized() const
{
    MergeOptions options = *this;
    // A book gets UTF-8 even when another encoding was named; other conversions only replace
    // Unchanged.
    if ((options.converts() && options.encoding == OutputEncoding::Unchanged) || options.format == OutputFormat::Epub)
        options.encoding = OutputEncoding::Utf8;
    if (options.format == OutputFormat::Epub) {
        options.lineBreaks = OutputLineBreaks::Keep;
        options.addLineBreaks = false;
        if (options.book.language.isEmpty() && options.chinese != ChineseConversion::None)
            options.book.language = options.chinese == ChineseConversion::ToSimplified ? u"zh-CN"_s : u"zh-TW"_s;
    }
    return options;
}

// The format stays, so for an Epub converts() is still true and normalized() brings UTF-8 back.
MergeOptions MergeOptions::withoutConversion() const
{
    MergeOptions options = *this;
    options.encoding = OutputEncoding::Unchanged;
    options.lineBreaks = OutputLineBreaks::Keep;
    options.chinese = ChineseConversion::None;
    options.tidyParagraphs = false;
    options.removalRules = {};
    return options;
}

QString mergeHeading(const QString &shownName)
{
    QString heading = shownName;
    // Only one suffix goes: "a.txt.txt" becomes "a.txt", and ".txt" alone becomes empty.
    if (heading.endsWith(u".txt"_s, Qt::CaseInsensitive))
        heading.chop(4);
    // A line break in a name (possible in file names here) would split the heading.
    for (QChar &c : heading) {
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return heading;
}
