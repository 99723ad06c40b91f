#pragma once

#include "EncodingDetection.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

#include <atomic>

// What the check needs to know of one file's contents, from one read of it.
struct FileDigest
{
    bool readable = false; // false: nothing below is known
    // Every byte was read, and the hashes made. A large file is only looked at
    // where it begins; compare its bytes with sameBytes().
    bool whole = false;
    qint64 size = 0;
    TextProperties text;
    QByteArray bytesHash; // of every byte
    // Of the text as UTF-8 without a byte-order mark, so that one text in two
    // encodings hashes alike; made here only where the text is UTF-8 already
    // (textHashIsFree()), for the rest by textHashOf() where needed. Empty
    // where the bytes do not decode.
    QByteArray textHash;
    bool blank = true;  // nothing but white space (or nothing) in the text
    QString firstLine;  // the first line that is not blank, cut after a few hundred characters
};

// Reads the file at path whole, in its chosen encoding, else in the one known
// already (known: its text properties found before), else the detected one.
// Stops early, unreadable, once cancel is set.
FileDigest digestFile(const QString &path, TextEncoding chosen = TextEncoding::Unknown,
                      const TextProperties *known = nullptr, const std::atomic<bool> *cancel = nullptr);

// Whether digestFile() hashes the text of a file in this encoding.
bool textHashIsFree(TextEncoding encoding);

// The hash of the file's text in encoding as digestFile() makes it; empty
// where it is not text in that encoding, cannot be read, or on a cancel.
QByteArray textHashOf(const QString &path, TextEncoding encoding, const std::atomic<bool> *cancel = nullptr);

// Of files of one size, which hold the same bytes: groups of two or more
// indices into paths. A group is read only as long as its files agree.
QList<QList<int>> sameBytes(const QStringList &paths, const std::atomic<bool> *cancel = nullptr);
