#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// What a file's bytes look like as text: told in a row's tooltip, and used
// when inputs are converted to UTF-8 or joined with a line break between them.

enum class TextEncoding { Unknown, Ascii, Utf8, Utf8Bom, Utf16LE, Utf16BE, Gb18030 };

enum class LineBreakStyle { None, Lf, CrLf, Cr, Mixed };

struct TextProperties
{
    bool readable = false;                            // false: nothing else below is known
    TextEncoding encoding = TextEncoding::Unknown;
    LineBreakStyle lineBreaks = LineBreakStyle::None;
    LineBreakStyle commonLineBreak = LineBreakStyle::None; // the most frequent one; never Mixed
    bool endsWithLineBreak = false;
};

// Detection reads at most this much from the start of a file, plus its last bytes.
inline constexpr qsizetype TextDetectPrefixSize = 64 * 1024;

// Reads the file once (a bounded prefix and its end). A missing file, a folder,
// a device or a file without read access gives readable == false.
TextProperties DetectTextProperties(const QString &path);

// The same from a file already open, size bytes long: readAt(offset, data,
// maxSize) reads at an offset and returns the byte count, 0 at the end, or -1.
using ReadAtFunction = std::function<qint64(qint64 offset, char *data, qint64 maxSize)>;
TextProperties DetectTextProperties(qint64 size, const ReadAtFunction &readAt);

// The same from bytes already read: head is the start of a file of totalSize
// bytes, tail its last bytes (up to 4; may overlap head). When head is shorter
// than totalSize, a character cut at its end is not held against it.
TextProperties DetectTextProperties(QByteArrayView head, QByteArrayView tail, qint64 totalSize);

// "UTF-8（带BOM）", "GB18030/GBK", ...
QString TextEncodingName(TextEncoding encoding);

// Tooltip text for a row: encoding, line breaks, whether the file ends with one.
QString TextPropertiesToolTip(const TextProperties &properties);

// The line break in the given encoding ("\r\0\n\0" for CRLF in UTF-16 LE);
// empty for None and Mixed.
QByteArray EncodedLineBreak(LineBreakStyle style, TextEncoding encoding);

// Counts line breaks over a stream fed in pieces of any size: a CR at the end
// of one piece and an LF at the start of the next are one CRLF. UTF-16 text is
// read in code units; every other encoding here keeps CR and LF as single
// bytes that never occur inside a multi-byte character.
class LineBreakScanner
{
public:
    explicit LineBreakScanner(TextEncoding encoding = TextEncoding::Utf8);

    void feed(QByteArrayView bytes);

    // A CR still waiting for what follows counts as a lone CR.
    LineBreakStyle style() const;
    LineBreakStyle commonStyle() const;
    bool endsWithLineBreak() const;
    bool crPending() const { return m_crPending; }

private:
    void unit(char16_t c);

    bool m_utf16 = false;
    bool m_bigEndian = false;
    int m_oddByte = -1;
    bool m_crPending = false;
    bool m_lastWasBreak = false;
    qint64 m_lf = 0;
    qint64 m_crLf = 0;
    qint64 m_cr = 0;
};

// Length of the GB18030 character that starts at data (avail bytes there): its
// byte count when complete and valid, 0 when more bytes are needed to tell, -1
// when invalid. Shared by detection and conversion so that both agree.
int Gb18030SequenceLength(const uchar *data, qsizetype avail);

// How many leading bytes of a UTF-8 (ASCII counts as UTF-8) or GB18030 text
// form complete, valid characters. Stops at an invalid character (*invalid is
// set) or at an incomplete one at the end (it is not).
qsizetype CompleteCharacters(TextEncoding encoding, QByteArrayView bytes, bool *invalid);
