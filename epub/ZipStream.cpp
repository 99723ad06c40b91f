#include "ZipStream.h"

#include <zip.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// What the compressor is given, in pieces this large, and how many pieces'
// worth may be on their way.
constexpr qsizetype Piece = 256 * 1024;
constexpr qsizetype MostInFlight = 16;
// Fast deflate: a book is read more than it is stored, and level 1 is half
// the time of the default for text a few per cent larger.
constexpr int Level = 1;

// One step of an entry, made ready by the compressor and then written.
struct Step
{
    enum Kind { Open, Data, Close } kind;
    QByteArray name; // Open
    int method = 0; // Open: 0 stored, Z_DEFLATED
    QByteArray in; // Data
    QByteArray out; // Data, Close: what goes into the entry
    uLong crc = 0; // Close
    ZPOS64_T size = 0; // Close: the entry's uncompressed size
};

// The compressor's thread: steps in, the same steps out in the same order.
class Compressor
{
public:
    Compressor()
        : m_thread([this] { run(); })
    { }
    ~Compressor()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_deflating)
            deflateEnd(&m_z);
    }

    void put(std::vector<Step> &steps)
    {
        {
            std::lock_guard lock(m_mutex);
            for (Step &s : steps) {
                m_bytesInFlight += s.in.size();
                m_in.push_back(std::move(s));
            }
            m_inFlight += steps.size();
        }
        steps.clear();
        m_wake.notify_all();
    }
    // Bytes given and not yet taken back.
    qsizetype bytesInFlight()
    {
        std::lock_guard lock(m_mutex);
        return m_bytesInFlight;
    }
    // The next ready step; waits for one when wait is set. False when none.
    bool take(Step *step, bool wait)
    {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_done.wait(lock, [this] { return !m_out.empty() || m_inFlight == 0; });
        if (m_out.empty())
            return false;
        *step = std::move(m_out.front());
        m_out.pop_front();
        --m_inFlight;
        m_bytesInFlight -= step->in.size();
        return true;
    }

private:
    void run()
    {
        for (;;) {
            Step step { Step::Open, {}, 0, {}, {}, 0, 0 };
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_in.empty(); });
                if (m_in.empty())
                    return;
                step = std::move(m_in.front());
                m_in.pop_front();
            }
            work(step);
            {
                std::lock_guard lock(m_mutex);
                m_out.push_back(std::move(step));
            }
            m_done.notify_all();
        }
    }

    void work(Step &step)
    {
        switch (step.kind) {
        case Step::Open:
            m_method = step.method;
            m_crc = crc32(0, nullptr, 0);
            m_size = 0;
            if (m_method == Z_DEFLATED && !m_deflating) {
                m_z = {};
                m_deflating = deflateInit2(&m_z, Level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
            } else if (m_method == Z_DEFLATED) {
                deflateReset(&m_z);
            }
            break;
        case Step::Data:
            m_crc = crc32_z(m_crc, reinterpret_cast<const Bytef *>(step.in.constData()), size_t(step.in.size()));
            m_size += ZPOS64_T(step.in.size());
            if (m_method == Z_DEFLATED)
                deflateInto(step.in, Z_NO_FLUSH, &step.out);
            else
                step.out = step.in;
            break;
        case Step::Close:
            if (m_method == Z_DEFLATED)
                deflateInto({}, Z_FINISH, &step.out);
            step.crc = m_crc;
            step.size = m_size;
            break;
        }
    }

    // An empty out tells minizip the stream failed (deflate never gives
    // nothing at Z_FINISH).
    void deflateInto(QByteArrayView in, int flush, QByteArray *out)
    {
        if (!m_deflating)
            return;
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in.data()));
        m_z.avail_in = uInt(in.size());
        qsizetype used = 0;
        // (its capacity is kept from the pieces before: no allocation each time)
        out->resize(qsizetype(deflateBound(&m_z, uLong(in.size()))) + 64);
        for (;;) {
            m_z.next_out = reinterpret_cast<Bytef *>(out->data() + used);
            m_z.avail_out = uInt(out->size() - used);
            const int r = deflate(&m_z, flush);
            used = out->size() - qsizetype(m_z.avail_out);
            if (r == Z_STREAM_END || (r == Z_OK && m_z.avail_in == 0 && flush == Z_NO_FLUSH && m_z.avail_out > 0))
                break;
            if (r != Z_OK && r != Z_BUF_ERROR) {
                used = 0;
                break;
            }
            out->resize(out->size() * 2);
        }
        out->truncate(used);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::deque<Step> m_in;
    std::deque<Step> m_out;
    std::size_t m_inFlight = 0;
    qsizetype m_bytesInFlight = 0;
    bool m_stopping = false;
    // The compressor's own, touched by its thread only.
    z_stream m_z {};
    bool m_deflating = false;
    int m_method = 0;
    uLong m_crc = 0;
    ZPOS64_T m_size = 0;
    std::thread m_thread; // last: it starts running in the constructor
};

} // namespace

struct ZipStream::Private
{
    ByteSink sink;
    zipFile zip = nullptr;
    zip_fileinfo info {};
    QByteArray held; // the bytes from heldFrom on, not yet in the sink
    qint64 heldFrom = 0;
    qint64 position = 0;
    bool entryOpen = false; // by the caller
    bool failed = false;
    QByteArray piece; // the open entry's bytes not yet given to the compressor
    // Steps handed over together, a piece's worth at a time: small entries
    // (a short chapter) would otherwise wake the compressor for each step.
    std::vector<Step> batch;
    qsizetype batchBytes = 0;
    // Buffers of pieces written, used again: a new one of this size each
    // time is a new mapping of memory each time, and its unmapping stalls
    // the compressor's thread too.
    std::vector<QByteArray> spare;
    Compressor compressor;

    QByteArray spareBuffer()
    {
        if (spare.empty())
            return QByteArray();
        QByteArray b = std::move(spare.back());
        spare.pop_back();
        b.resize(0);
        return b;
    }
    void keep(QByteArray &&b)
    {
        if (b.capacity() >= Piece && qsizetype(spare.size()) < 2 * MostInFlight + 4)
            spare.push_back(std::move(b));
    }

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

    // A ready step into minizip and the sink.
    void apply(const Step &step)
    {
        if (failed)
            return;
        int r = ZIP_OK;
        switch (step.kind) {
        case Step::Open:
            if (!flush())
                return;
            r = zipOpenNewFileInZip2(zip, step.name.constData(), &info, nullptr, 0, nullptr, 0, nullptr, step.method,
                step.method == 0 ? 0 : Level, 1);
            break;
        case Step::Data:
            if (!step.out.isEmpty())
                r = zipWriteInFileInZip(zip, step.out.constData(), unsigned(step.out.size()));
            break;
        case Step::Close:
            if (!step.out.isEmpty())
                r = zipWriteInFileInZip(zip, step.out.constData(), unsigned(step.out.size()));
            if (r == ZIP_OK)
                r = zipCloseFileInZipRaw64(zip, step.size, step.crc);
            if (r == ZIP_OK)
                flush();
            break;
        }
        if (r != ZIP_OK)
            failed = true;
    }

    // Hands steps on, writing what is ready; waits while too many are on
    // their way, so memory stays bounded.
    void put(Step step)
    {
        batchBytes += step.in.size();
        batch.push_back(std::move(step));
        if (batchBytes < Piece && batch.size() < 64)
            return;
        batchBytes = 0;
        compressor.put(batch);
        Step ready { Step::Open, {}, 0, {}, {}, 0, 0 };
        while (compressor.take(&ready, compressor.bytesInFlight() > MostInFlight * Piece)) {
            apply(ready);
            keep(std::move(ready.in));
            keep(std::move(ready.out));
        }
    }

    void drain()
    {
        batchBytes = 0;
        compressor.put(batch);
        Step ready { Step::Open, {}, 0, {}, {}, 0, 0 };
        while (compressor.take(&ready, true))
            apply(ready);
    }

    void putPiece()
    {
        if (piece.isEmpty())
            return;
        put({ Step::Data, {}, 0, std::move(piece), spareBuffer(), 0, 0 });
        piece = spareBuffer();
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
    case ZLIB_FILEFUNC_SEEK_SET:
        to = qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        to = p->position + qint64(offset);
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        to = end + qint64(offset);
        break;
    default:
        return -1;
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
    // Abandoned (a failed or cancelled merge): what is on its way and what
    // minizip still holds is freed, and nothing more reaches the sink.
    if (d->zip)
        d->failed = true;
    d->drain();
    if (d->zip)
        zipClose(d->zip, nullptr);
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
    zlib_filefunc64_def io {};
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
    if (!open() || d->entryOpen)
        return false;
    d->put({ Step::Open, QByteArray(name), method, {}, {}, 0, 0 });
    d->entryOpen = true;
    return !d->failed;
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
    while (!data.isEmpty()) {
        const qsizetype n = std::min(data.size(), Piece - d->piece.size());
        d->piece.append(data.first(n));
        data = data.sliced(n);
        if (d->piece.size() == Piece)
            d->putPiece();
    }
    return !d->failed;
}

bool ZipStream::endEntry()
{
    if (!d->entryOpen)
        return false;
    d->entryOpen = false;
    d->putPiece();
    d->put({ Step::Close, {}, 0, {}, {}, 0, 0 });
    return !d->failed;
}

bool ZipStream::close()
{
    if (!open() || d->entryOpen)
        return false;
    d->drain();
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
