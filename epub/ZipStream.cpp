#include "ZipStream.h"

#include <zip.h>

#include <cstring>

struct ZipStream::Private
{
    ByteSink sink;
    zipFile zip = nullptr;
    zip_fileinfo info{};
    QByteArray held; // the bytes from heldFrom on, not yet in the sink
    qint64 heldFrom = 0;
    qint64 position = 0;
    bool entryOpen = false;
    bool failed = false;

    bool writeHere(const char *data, qint64 size)
    {
        const qint64 offset = position - heldFrom;
        // minizip only ever goes back into the entry it is writing.
        if (failed || offset < 0 || offset > held.size()) {
            failed = true;
            return false;
        }
        const qint64 overlap = std::min<qint64>(size, held.size() - offset);
        std::memcpy(held.data() + offset, data, size_t(overlap));
        held.append(data + overlap, size - overlap);
        position += size;
        return true;
    }

    bool flush()
    {
        if (failed)
            return false;
        if (!held.isEmpty() && !sink(held.constData(), held.size())) {
            failed = true;
            return false;
        }
        heldFrom += held.size();
        // A large page's buffer is not kept for the small entries after it.
        if (held.capacity() > 4 * 1024 * 1024)
            held = QByteArray();
        else
            held.resize(0);
        return true;
    }
};

namespace {

using Private = ZipStream::Private;

Private *streamOf(voidpf opaque)
{
    return static_cast<Private *>(opaque);
}

voidpf ZCALLBACK openStream(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong ZCALLBACK readStream(voidpf, voidpf, void *, uLong)
{
    return 0; // written only
}

uLong ZCALLBACK writeStream(voidpf opaque, voidpf, const void *buf, uLong size)
{
    return streamOf(opaque)->writeHere(static_cast<const char *>(buf), qint64(size)) ? size : 0;
}

ZPOS64_T ZCALLBACK tellStream(voidpf opaque, voidpf)
{
    return ZPOS64_T(streamOf(opaque)->position);
}

long ZCALLBACK seekStream(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
    Private *p = streamOf(opaque);
    const qint64 end = p->heldFrom + p->held.size();
    qint64 to = 0;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: to = qint64(offset); break;
    case ZLIB_FILEFUNC_SEEK_CUR: to = p->position + qint64(offset); break;
    case ZLIB_FILEFUNC_SEEK_END: to = end + qint64(offset); break;
    default: return -1;
    }
    if (to < p->heldFrom || to > end)
        return -1;
    p->position = to;
    return 0;
}

int ZCALLBACK closeStream(voidpf opaque, voidpf)
{
    return streamOf(opaque)->flush() ? 0 : -1;
}

int ZCALLBACK errorStream(voidpf opaque, voidpf)
{
    return streamOf(opaque)->failed ? 1 : 0;
}

} // namespace

ZipStream::ZipStream(ByteSink sink)
    : d(std::make_unique<Private>())
{
    d->sink = std::move(sink);
    setTime(QDateTime::currentDateTime());
}

ZipStream::~ZipStream()
{
    if (d->zip) {
        // Abandoned: whatever minizip still holds is freed, nothing more is written.
        d->failed = true;
        zipClose(d->zip, nullptr);
    }
}

void ZipStream::setTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    d->info = {};
    d->info.tmz_date.tm_year = uInt(date.year());
    d->info.tmz_date.tm_mon = uInt(date.month() - 1);
    d->info.tmz_date.tm_mday = uInt(date.day());
    d->info.tmz_date.tm_hour = uInt(clock.hour());
    d->info.tmz_date.tm_min = uInt(clock.minute());
    d->info.tmz_date.tm_sec = uInt(clock.second());
}

bool ZipStream::open()
{
    if (d->zip || d->failed)
        return !d->failed;
    zlib_filefunc64_def io{};
    io.zopen64_file = openStream;
    io.zread_file = readStream;
    io.zwrite_file = writeStream;
    io.ztell64_file = tellStream;
    io.zseek64_file = seekStream;
    io.zclose_file = closeStream;
    io.zerror_file = errorStream;
    io.opaque = d.get();
    d->zip = zipOpen2_64(d.get(), APPEND_STATUS_CREATE, nullptr, &io);
    d->failed = d->zip == nullptr;
    return !d->failed;
}

bool ZipStream::beginEntry(const char *name, int method)
{
    if (!open() || d->entryOpen || !d->flush())
        return false;
    const int level = method == 0 ? 0 : Z_DEFAULT_COMPRESSION;
    if (zipOpenNewFileInZip(d->zip, name, &d->info, nullptr, 0, nullptr, 0, nullptr, method, level) != ZIP_OK)
        d->failed = true;
    d->entryOpen = !d->failed;
    return d->entryOpen;
}

bool ZipStream::addStored(const char *name, QByteArrayView data)
{
    return beginEntry(name, 0) && write(data) && endEntry();
}

bool ZipStream::beginEntry(const char *name)
{
    return beginEntry(name, Z_DEFLATED);
}

bool ZipStream::write(QByteArrayView data)
{
    if (!d->entryOpen || d->failed)
        return false;
    // minizip counts in unsigned int.
    constexpr qsizetype Piece = 1 << 30;
    for (qsizetype at = 0; at < data.size() && !d->failed; at += Piece) {
        const qsizetype n = std::min(Piece, data.size() - at);
        if (zipWriteInFileInZip(d->zip, data.data() + at, unsigned(n)) != ZIP_OK)
            d->failed = true;
    }
    return !d->failed;
}

bool ZipStream::endEntry()
{
    if (!d->entryOpen)
        return false;
    d->entryOpen = false;
    if (zipCloseFileInZip(d->zip) != ZIP_OK)
        d->failed = true;
    return !d->failed && d->flush();
}

bool ZipStream::close()
{
    if (!open() || d->entryOpen)
        return false;
    const int result = zipClose(d->zip, nullptr);
    d->zip = nullptr;
    if (result != ZIP_OK)
        d->failed = true;
    return !d->failed;
}

bool ZipStream::ok() const
{
    return !d->failed;
}

qint64 ZipStream::bytesWritten() const
{
    return d->heldFrom;
}
