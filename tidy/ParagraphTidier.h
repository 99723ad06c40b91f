#pragma once

#include "TextLines.h"

#include <QByteArray>
#include <QByteArrayView>

// Lays out paragraphs alike in UTF-8 text fed in chunks of any size, one
// input at a time (finish() ends one): every line holding text starts with
// exactly two ideographic spaces (U+3000) in place of whatever whitespace it
// started with (spaces, tabs, ideographic and no-break spaces) and loses its
// trailing whitespace; a chapter's heading (isChapterHeading(), or a line
// handed in as one) is not indented; a run of empty or whitespace-only lines
// becomes one empty line. Line breaks stay as they were.
class ParagraphTidier
{
public:
    void feed(QByteArrayView utf8, QByteArray &out);
    // After an input's last chunk.
    void finish(QByteArray &out);
    // Text the merge puts before an input, whole: its first line a heading,
    // never indented, then the lines after it. It counts for no input's lines.
    void feedAdded(QByteArrayView utf8, QByteArray &out);

    // The input line that the current input's outputLine (from one) was.
    qint64 inputLine(qint64 outputLine) const { return m_map.inputLine(outputLine); }

    // Lines longer than this are never headings, and are handed on in pieces.
    static constexpr qsizetype maxHeldBack() { return 64 * 1024; }

private:
    class Output;
    void tidyBlock(QByteArrayView block, bool endsLines, QByteArray &out);
    void tidyLine(QByteArrayView text, QByteArrayView lineBreak, Output &out);
    void tidyPiece(QByteArrayView text, QByteArrayView lineBreak, bool endsLine, QByteArray &out);
    void startInputIfEnded();

    LineBlocks m_blocks { maxHeldBack() };
    bool m_midLine = false; // in a line longer than maxHeldBack()
    bool m_textInLine = false; // the long line's text has begun
    QByteArray m_space; // whitespace in a long line, written only if text follows
    bool m_afterEmpty = false;
    bool m_inputEnded = false;
    qint64 m_written = 0; // lines handed on in this input
    LineMap m_map;
};
