#pragma once

#include "EncodingDetection.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// What the check needs to know of one file's contents, from one read of it.
struct FileDigest
{
    bool readable = false; // false: nothing below is known
    qint64 size = 0;
    TextProperties text;
    QByteArray bytesHash; // of every byte
    // Of the text as UTF-8 without a byte-order mark, so that one text in two
    // encodings hashes alike; empty where the bytes do not decode.
    QByteArray textHash;
    bool blank = true;  // nothing but white space (or nothing) in the text
    QString firstLine;  // the first line that is not blank, cut after a few hundred characters
};

// Reads the file at path whole, in its chosen encoding or else the detected
// one. Stops early, unreadable, once cancel is set.
FileDigest digestFile(const QString &path, TextEncoding chosen = TextEncoding::Unknown,
                      const std::atomic<bool> *cancel = nullptr);
