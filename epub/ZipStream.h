#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>

#include <functional>
#include <memory>

// Where an archive's bytes go, in order, each byte once: a temporary file, a
// device. Returns false when it cannot take them (the caller knows why).
using ByteSink = std::function<bool(const char *data, qint64 size)>;

// A zip archive written through minizip into a ByteSink that cannot seek.
// minizip goes back to each entry's header to fill in its size and checksum
// once the entry is complete, so the bytes of the entry being written are held
// here until it is closed; everything before it has gone to the sink. Memory
// is one compressed entry, whatever the archive's size, and a few pieces on
// their way through the compressor.
//
// Deflate costs more than all the rest of a book, so it runs on a thread of
// its own, a few pieces of 256 KiB behind the caller; minizip and the sink
// are called on the caller's thread only, in order, and take the compressed
// pieces as they are ready (its "raw" entries: data, size and checksum given).
class ZipStream
{
public:
    explicit ZipStream(ByteSink sink);
    ~ZipStream();
    ZipStream(const ZipStream &) = delete;
    ZipStream &operator=(const ZipStream &) = delete;

    // Every entry carries this time (the zip format's local time, to 2 s).
    void setTime(const QDateTime &time);

    // An entry stored as it is, without compression or extra field.
    bool addStored(const char *name, QByteArrayView data);
    // An entry compressed with deflate, written in pieces.
    bool beginEntry(const char *name);
    bool write(QByteArrayView data);
    bool endEntry();
    // The central directory; the archive is complete when this returns true.
    bool close();

    // False once a write failed, in the sink or in minizip; nothing more is
    // written then.
    bool ok() const;
    // Bytes handed to the sink so far.
    qint64 bytesWritten() const;

    struct Private;

private:
    bool open();
    bool beginEntry(const char *name, int method);

    std::unique_ptr<Private> d;
};
