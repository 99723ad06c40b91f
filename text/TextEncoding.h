#pragma once

#include "Encodings.h"
#include "LineBreaks.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

// What a file's bytes look like as text: told in a row's tooltip, and used
// when inputs are converted to UTF-8 or joined with a line break between them.
struct TextProperties
{
    bool readable = false;                            // false: nothing else below is known
    TextEncoding encoding = TextEncoding::Unknown;
    // Too few bytes outside ASCII for the detector to be sure: encoding is its
    // best guess, shown as such and never converted from without a person's word.
    bool uncertain = false;
    LineBreakStyle lineBreaks = LineBreakStyle::None;
    LineBreakStyle commonLineBreak = LineBreakStyle::None; // the most frequent one; never Mixed
    bool endsWithLineBreak = false;
    bool hasText = false; // more than an empty file or a lone byte-order mark
};

// Detection reads at most this much from the start of a file, plus its last bytes.
inline constexpr qsizetype TextDetectPrefixSize = 64 * 1024;
// Below this many characters outside ASCII in that prefix a legacy
// encoding's verdict is uncertain.
inline constexpr qsizetype ReliableDetectionCharacters = 10;

struct EncodingVerdict
{
    TextEncoding encoding = TextEncoding::Unknown;
    bool uncertain = false;
};

// The encoding of a text that starts with head: byte-order marks, UTF-16
// without one where NUL bytes make it plain, ASCII and UTF-8 by their rules,
// the legacy encodings by the detector library. Every verdict is checked:
// Unicode ones by decoding head, legacy ones by the byte structure of head
// and by decoding what the detector was shown; one that fails is Unknown.
// wholeFile: head is all of the file, so a character cut at its end is
// broken, not cut off.
EncodingVerdict detectEncoding(QByteArrayView head, bool wholeFile);

// Whether head decodes in encoding, as the conversion to UTF-8 would find.
bool decodesAs(TextEncoding encoding, QByteArrayView head, bool wholeFile);

// Reads the file once (a bounded prefix and its end). A missing file, a folder,
// a device or a file without read access gives readable == false. With an
// encoding assumed (chosen by hand) that one is taken, and line breaks are
// read in it.
TextProperties detectTextProperties(const QString &path, TextEncoding assumed = TextEncoding::Unknown);

// The same from a file already open, size bytes long: readAt(offset, data,
// maxSize) reads at an offset and returns the byte count, 0 at the end, or -1.
using ReadAtFunction = std::function<qint64(qint64 offset, char *data, qint64 maxSize)>;
TextProperties detectTextProperties(qint64 size, const ReadAtFunction &readAt,
                                    TextEncoding assumed = TextEncoding::Unknown);

// The same from bytes already read: head is the start of a file of totalSize
// bytes, tail its last bytes (up to 4; may overlap head). When head is shorter
// than totalSize, a character cut at its end is not held against it.
TextProperties detectTextProperties(QByteArrayView head, QByteArrayView tail, qint64 totalSize,
                                    TextEncoding assumed = TextEncoding::Unknown);

// Tooltip text for a row: encoding, line breaks, whether the file ends with
// one. chosen: the encoding a person set for it, or Unknown.
QString TextPropertiesToolTip(const TextProperties &properties, TextEncoding chosen = TextEncoding::Unknown);
