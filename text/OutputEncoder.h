#pragma once

#include "LineBreaks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class LegacyEncoder;

// The encoding a merge writes. Unchanged: no conversion, the inputs' bytes as
// they are.
enum class OutputEncoding { Unchanged, Utf8, Utf8Bom, Gb18030, Big5 };

// The encoding text written in it is in (UTF-8 with or without its mark);
// Unknown for Unchanged, which writes no text of its own.
TextEncoding textEncodingOf(OutputEncoding encoding);

// The line breaks of a converted merge: each input's own, or all of one style.
enum class OutputLineBreaks { Keep, CrLf, Lf };

// The style every break becomes; None for Keep.
LineBreakStyle uniformLineBreak(OutputLineBreaks lineBreaks);

// The last stage of a converted merge, after each input has been decoded to
// UTF-8: its line breaks made uniform when asked (CR, LF and CRLF each become
// one break of the chosen style, also a CRLF cut between two pieces), its
// lines counted, and the text encoded in the output's encoding. A character
// that encoding cannot hold stops it, with the line it is on; nothing is ever
// written in its place. Pieces may be cut anywhere, even inside a character.
// Memory does not grow with the input: only a piece's worth is held.
class OutputEncoder
{
public:
    // Any encoding but Unchanged, which does not convert (the merge's
    // options say what it becomes when the text is decoded anyway).
    OutputEncoder(OutputEncoding encoding, OutputLineBreaks lineBreaks);
    ~OutputEncoder();
    OutputEncoder(const OutputEncoder &) = delete;
    OutputEncoder &operator=(const OutputEncoder &) = delete;

    // Whether this system can write the encoding.
    bool isValid() const;
    OutputEncoding encoding() const { return m_encoding; }
    // What the output starts with, once: UTF-8's byte-order mark for Utf8Bom.
    QByteArrayView byteOrderMark() const;

    // The next input starts; its lines count from one.
    void startInput();
    // Appends what the input's next piece of UTF-8 becomes to out. False when
    // it holds a character the encoding cannot hold; out is then as it was.
    bool feed(QByteArrayView utf8, QByteArray &out);
    // After the input's last piece: writes what a piece cut inside a
    // character held back. False as for feed().
    bool finishInput(QByteArray &out);
    // How the input's text ends, as written, and its most frequent break
    // (the chosen one when they are made uniform); never Mixed.
    bool endsWithLineBreak() const { return m_lines.endsWithLineBreak(); }
    LineBreakStyle commonLineBreak() const { return m_lines.commonStyle(); }

    // After a refusal: the character, and its line in the input (from one;
    // 0 when it was in added text).
    char32_t unencodable() const { return m_unencodable; }
    qint64 unencodableLine() const { return m_unencodableLine; }

private:
    void makeUniform(QByteArrayView text, QByteArray &out);
    bool put(QByteArrayView text, QByteArray &out, bool last);
    void refuse(QStringView text, qsizetype at, qint64 line);

    const OutputEncoding m_encoding;
    const QByteArray m_break; // empty: breaks kept as they are
    std::unique_ptr<LegacyEncoder> m_legacy;
    LineBreakScanner m_lines; // of the text as written, before it is encoded
    bool m_afterCr = false; // the last piece ended in a CR: an LF next is its
    QByteArray m_uniform; // a piece with uniform breaks
    QByteArray m_carry; // the start of a character the next piece completes
    QByteArray m_joined;
    QString m_text; // a piece on its way to a legacy encoding
    char32_t m_unencodable = 0;
    qint64 m_unencodableLine = 0;
};
