#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

// Every encoding the program tells apart and converts. Its facts live in one
// table (Encodings.cpp); everything else asks encodingInfo().
enum class TextEncoding {
    Unknown,
    Ascii,
    Utf8,
    Utf8Bom,
    Utf16LE,
    Utf16BE,
    Utf16LEBom,
    Utf16BEBom,
    Gb18030,
    Big5,
    Big5Hkscs,
    ShiftJis,
    EucJp,
    EucKr,
    Windows1252,
};

// How bytes group into characters: where a chunk may be cut, and which byte
// starts an invalid character. The same on every platform, whatever backend
// maps the characters.
enum class ByteStructure { None, Utf8, Utf16LE, Utf16BE, SingleByte, Gb18030, Big5, ShiftJis, EucJp, EucKr };

struct EncodingInfo
{
    TextEncoding encoding;
    const char16_t *name;      // its usual name; the list adds that a byte-order mark comes first
    const char *byteOrderMark; // "" when the encoding has none
    int unitWidth;             // bytes per code unit; line breaks take one unit
    ByteStructure structure;
    // Conversion backend for the legacy encodings: the codec name for
    // QStringDecoder (Qt with ICU) and the Windows code page for
    // MultiByteToWideChar. nullptr / 0 for Unicode, which is converted here.
    const char *codec;
    unsigned codePage;
    // The names the detector library gives it, '|'-separated.
    const char *detectorNames;
    // Listed in the list's "编码" menu when not empty: the names the command
    // line takes for it (--input-encoding), '|'-separated, the usual one first.
    const char *keys;
};

const EncodingInfo &encodingInfo(TextEncoding encoding);

// The encodings a person may choose for a file, in menu order.
QList<TextEncoding> encodingsOfferedByHand();

// The encoding the detector library calls name; Unknown when it is none of ours.
TextEncoding encodingForDetectorName(QByteArrayView name);

// The command line's names for an encoding offered by hand, '/'-separated
// ("gb18030/gbk"); empty for the others.
QString encodingKeys(TextEncoding encoding);
// The encoding offered by hand that key names, case ignored; Unknown when none.
TextEncoding encodingForKey(QStringView key);

inline QString encodingName(TextEncoding encoding)
{
    return QString::fromUtf16(encodingInfo(encoding).name);
}

inline QByteArrayView byteOrderMark(TextEncoding encoding)
{
    return QByteArrayView(encodingInfo(encoding).byteOrderMark);
}

// The character that starts at index at of text, a surrogate pair as one.
inline char32_t characterAt(QStringView text, qsizetype at)
{
    const QChar c = text[at];
    return c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()
        ? QChar::surrogateToUcs4(c, text[at + 1])
        : c.unicode();
}

inline bool isUtf16(TextEncoding encoding)
{
    return encodingInfo(encoding).unitWidth == 2;
}

// Length of the character that starts at data (avail bytes there) in a
// byte-oriented structure: its byte count when complete and well formed, 0
// when more bytes are needed to tell, -1 when it cannot start a character.
int characterLength(ByteStructure structure, const uchar *data, qsizetype avail);

// How many leading bytes form complete, well-formed characters. Stops at an
// invalid character (*invalid is set) or an incomplete one at the end (not set).
qsizetype completeCharacters(ByteStructure structure, QByteArrayView bytes, bool *invalid);
