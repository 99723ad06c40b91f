#pragma once

#include "BookInfo.h"
#include "ChineseConverter.h"
#include "Encodings.h"
#include "OptionKeys.h"
#include "OutputEncoder.h"
#include "RemovalRules.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a merge does to the text besides joining it. All off: the inputs'
// bytes, unchanged.
struct MergeOptions
{
    // Anything but Unchanged converts: each input is decoded from its
    // encoding, its byte-order mark dropped, and written in this one (a
    // byte-order mark only at the start of the output). The encoding is
    // detected at the input's turn from the same open that reads it. An input
    // not recognised as text, recognised only uncertainly, not valid in its
    // encoding, or holding a character the output's encoding cannot hold
    // fails the merge.
    OutputEncoding encoding = OutputEncoding::Unchanged;
    // Other than Keep: every line break of the inputs and every one added
    // becomes this style. That needs the text decoded, so it converts too,
    // to UTF-8 when encoding is Unchanged (see normalized()).
    OutputLineBreaks lineBreaks = OutputLineBreaks::Keep;
    // Between an input that holds text and does not end with a line break and
    // the next input that holds text: one break in the style of the first one's
    // breaks (the style most inputs use when it has none; the style lineBreaks
    // names, if any), in its encoding. Never after the last text, whatever
    // empty or unrecognised inputs follow.
    bool addLineBreaks = false;
    // Per input, in order: the encoding a person chose for it, used instead of
    // detection. Unknown, or no entry: detected.
    QList<TextEncoding> chosenEncodings;
    // When not empty, one per input: written before the input's content on a
    // line of its own, then an empty line; in the output's encoding (the
    // input's own when not converting, after its byte-order mark), with the
    // line breaks an added break would have. A heading that encoding cannot
    // hold fails the merge. A heading also needs the text before it to end
    // with a line break, so one is added there as addLineBreaks would.
    QStringList headings;
    // Other than None: the decoded text, headings included, converted between
    // Simplified and Traditional Chinese a line at a time; it converts too, to
    // UTF-8 when encoding is Unchanged.
    ChineseConversion chinese = ChineseConversion::None;
    // Not empty: the lines these rules name are removed from the decoded
    // text, before 简繁 (on the text as written); each rule's count comes
    // back with the result. Rules that were refused fail the merge before a
    // byte is written, as does an expression that gives up on a line.
    RemovalRules removalRules;
    // Paragraphs laid out alike (ParagraphTidier), after 简繁: indents of two
    // ideographic spaces, no trailing whitespace, one empty line at most.
    bool tidyParagraphs = false;
    // Epub: a book, each input a chapter, rather than one text. Its pages
    // hold decoded text, in UTF-8 whatever encoding says (see normalized()).
    OutputFormat format = OutputFormat::Text;
    // What the book says about itself; only for Epub.
    BookInfo book;

    // Whether the inputs are decoded, rather than joined as they are.
    bool converts() const
    {
        return encoding != OutputEncoding::Unchanged || lineBreaks != OutputLineBreaks::Keep
            || chinese != ChineseConversion::None || format == OutputFormat::Epub || tidyParagraphs
            || !removalRules.isEmpty() || !removalRules.isValid();
    }
    // What these options amount to, as the menu shows them and the merge
    // applies them: whatever needs the text decoded makes an Unchanged
    // encoding UTF-8. A book's lines become paragraphs, so line breaks have
    // no say in it; its chapters are titled by the headings, when there are
    // any, and it is written in the language a 简繁 conversion gives, unless
    // one is named.
    MergeOptions normalized() const;
    // The same after a person chose "no conversion" (Unchanged) on purpose:
    // what would need decoding is dropped instead.
    MergeOptions withoutConversion() const;
};

// The heading of an input shown under this name: without a ".txt" suffix
// (in any case), and on one line.
QString mergeHeading(const QString &shownName);
