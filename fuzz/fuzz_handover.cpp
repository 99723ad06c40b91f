// The window's side of the one-window handover, over its real socket: any
// bytes, sent in pieces split anywhere. A well-formed list of paths (read
// here on its own, whole, from the format) is taken as it is and answered;
// anything else is taken from nobody and closed unanswered; and every
// connection ends within seconds.
//
// The input's first byte is the number of pieces less one (up to 7); each
// piece but the last takes its length from the next byte; the rest of the
// input is the last piece.
#include "FuzzSupport.h"
#include "Handover.h"
#include "HandoverMessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <optional>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr int DeadlineMs = 10000;

quint32 u32At(QByteArrayView bytes, qsizetype pos)
{
    return qFromBigEndian<quint32>(bytes.data() + pos);
}

// The paths of a well-formed message, or nothing: "QTMH", version 1, the
// count, then each path as its length and that many bytes of UTF-8, not
// empty, without NUL, absolute, and nothing after the last.
std::optional<QStringList> wellFormedPaths(QByteArrayView bytes)
{
    if (bytes.size() < 12 || bytes.size() > Handover::MaxMessageSize || !bytes.startsWith("QTMH")
        || u32At(bytes, 4) != 1)
        return std::nullopt;
    const quint32 count = u32At(bytes, 8);
    qsizetype pos = 12;
    QStringList paths;
    for (quint32 i = 0; i < count; ++i) {
        if (bytes.size() - pos < 4)
            return std::nullopt;
        const quint32 length = u32At(bytes, pos);
        pos += 4;
        if (length == 0 || quint64(bytes.size() - pos) < length)
            return std::nullopt;
        const QByteArrayView utf8 = bytes.sliced(pos, length);
        pos += length;
        if (!isValidUtf8(utf8) || utf8.contains('\0') || !utf8.startsWith('/'))
            return std::nullopt;
        paths.append(QString::fromUtf8(utf8));
    }
    if (pos != bytes.size())
        return std::nullopt;
    return paths;
}

struct Window
{
    QTemporaryDir runtime;
    HandoverServer server;
    QString endpoint;
    QList<QStringList> received;
};

Window *window()
{
    static Window *w = [] {
        static int argc = 1;
        static char name[] = "fuzz_handover";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto *made = new Window;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(made->runtime.path()));
        qputenv("QORAVIN_TXT_MERGER_SESSION", "fuzz-" + QByteArray::number(QCoreApplication::applicationPid()));
        made->endpoint = Handover::sessionEndpoint();
        FUZZ_CHECK(made->server.listen(made->endpoint) == HandoverServer::Listen::Listening);
        QObject::connect(&made->server, &HandoverServer::filesReceived,
                         [made](const QStringList &paths) { made->received.append(paths); });
        return made;
    }();
    return w;
}

int connectTo(const QString &endpoint)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(endpoint);
    FUZZ_CHECK(fd >= 0 && size_t(path.size()) < sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    FUZZ_CHECK(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0);
    return fd;
}

// Sends a piece as far as the window takes it; false once it has closed.
bool sendPiece(int fd, QByteArrayView piece, const QDeadlineTimer &deadline)
{
    for (qsizetype sent = 0; sent < piece.size();) {
        const ssize_t n = ::send(fd, piece.data() + sent, size_t(piece.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (errno == EAGAIN) {
            QCoreApplication::processEvents(); // the window reads, and makes room
            FUZZ_CHECK(!deadline.hasExpired());
        } else {
            FUZZ_CHECK(errno == EPIPE || errno == ECONNRESET || errno == EINTR);
            if (errno != EINTR)
                return false;
        }
    }
    QCoreApplication::processEvents(); // the window reads this piece on its own
    return true;
}

// Everything the window says until it closes, waiting in an event loop as
// the window's own runs (which also ends what a closed connection leaves).
QByteArray answerUntilClosed(int fd, const QDeadlineTimer &deadline)
{
    QByteArray answer;
    QEventLoop loop;
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    bool closed = false;
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
        for (;;) {
            char buffer[64];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                answer.append(buffer, n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                return;
            closed = true;
            return loop.quit();
        }
    });
    // Stopped with this function: a timer left behind would outlive the run.
    QTimer expiry;
    expiry.setSingleShot(true);
    QObject::connect(&expiry, &QTimer::timeout, &loop, &QEventLoop::quit);
    expiry.start(int(deadline.remainingTime()));
    loop.exec();
    FUZZ_CHECK(closed); // the window must close: no hang
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Window *w = window();
    FuzzInput in(data, size);
    const int count = 1 + int(in.byte() % 8);
    QList<QByteArrayView> pieces;
    for (int i = 0; i + 1 < count; ++i)
        pieces.append(in.take(in.byte()));
    pieces.append(in.rest());

    // A launch sends its message and nothing more: where the pieces so far
    // make one, it stops there and waits for the answer.
    QByteArray sent;
    std::optional<QStringList> expected;
    const QDeadlineTimer deadline(DeadlineMs);
    const int fd = connectTo(w->endpoint);
    w->received.clear();
    for (const QByteArrayView piece : std::as_const(pieces)) {
        if (!sendPiece(fd, piece, deadline))
            break;
        sent += piece;
        if ((expected = wellFormedPaths(sent)))
            break;
    }
    if (!expected)
        ::shutdown(fd, SHUT_WR); // a launch that gave up: the window must let go
    const QByteArray answer = answerUntilClosed(fd, deadline);
    ::close(fd);

    if (expected) {
        char ack[8] = {'Q', 'T', 'M', 'A'};
        qToBigEndian(quint32(expected->size()), ack + 4);
        FUZZ_CHECK(answer == QByteArrayView(ack, 8));
        FUZZ_CHECK(w->received.size() == 1 && w->received.first() == *expected);
    } else {
        FUZZ_CHECK(answer.isEmpty());
        FUZZ_CHECK(w->received.isEmpty());
    }
    return 0;
}
