// The handover over a Unix domain socket: in $XDG_RUNTIME_DIR (the user's own,
// 0700) or else in a folder of the user's under the temp folder, made 0700
// and checked, so that no other user can reach it; each side asks the kernel
// who is at the other end (SO_PEERCRED) all the same.
#include "EndpointNames.h"
#include "Handover.h"
#include "HandoverMessage.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <functional>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A launch sends its message at once; one that has not within this time is
// dropped, so a stuck or silent one costs the window nothing.
constexpr int ConnectionTimeoutMs = 5000;
constexpr int MaxConnections = 32;
constexpr int LockTimeoutMs = 1000;

class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd)
    { }
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// Ours alone: a folder (not a link to one) of this user's that nobody else may enter.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()
        && (st.st_mode & 077) == 0;
}

bool socketAddress(const QByteArray &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

bool peerIsThisUser(int fd)
{
    ucred peer {};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
        && peer.uid == ::getuid();
}

// A non-blocking socket connected to path, or -1 with errno set.
int connectTo(const QByteArray &path)
{
    sockaddr_un address;
    if (!socketAddress(path, &address)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0)
        return -1;
    int result;
    do {
        result = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? fd.release() : -1;
}

// Waits for events on fd until the deadline; false when it passed.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p { fd, events, 0 };
        const int result = ::poll(&p, 1, int(std::min<qint64>(deadline.remainingTime(), 60000)));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// The session the window belongs to: the display it shows on (":0" and
// ":0.0" are one), which every program of a desktop session is given, or
// the login session where there is no display.
QString sessionName()
{
    if (const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY"); !wayland.isEmpty())
        return u"wayland:"_s + wayland;
    if (QString x = qEnvironmentVariable("DISPLAY"); !x.isEmpty()) {
        const qsizetype colon = x.lastIndexOf(u':');
        if (const qsizetype screen = colon < 0 ? -1 : x.indexOf(u'.', colon); screen > 0)
            x.truncate(screen);
        return u"x11:"_s + x;
    }
    return u"session:"_s + qEnvironmentVariable("XDG_SESSION_ID");
}

} // namespace

namespace Handover {

QString sessionEndpoint()
{
    QString folder;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime))
        folder = QFile::decodeName(runtime) + u"/qoravin-txt-merger"_s;
    else
        folder = QDir::tempPath() + u"/qoravin-txt-merger-"_s + QString::number(::getuid());
    const QString tag = sessionOverrideTag();
    const QString endpoint
        = folder + u"/session-"_s + shortHash(sessionName()) + (tag.isEmpty() ? QString() : u'-' + tag) + u".socket"_s;
    sockaddr_un address;
    return socketAddress(QFile::encodeName(endpoint), &address) ? endpoint : QString();
}

Result exchange(
    const QString &endpoint, const QByteArray &message, qsizetype replySize, QByteArray *reply, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    Descriptor fd(connectTo(QFile::encodeName(endpoint)));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR)
            return Result::NoWindow;
        return errno == EAGAIN ? Result::Busy : Result::Failed;
    }
    if (!peerIsThisUser(fd.get()))
        return Result::Failed;
    for (qsizetype sent = 0; sent < message.size();) {
        const ssize_t n = ::send(fd.get(), message.constData() + sent, size_t(message.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (errno == EPIPE || errno == ECONNRESET) {
            return Result::Busy;
        } else if (errno == EAGAIN) {
            if (!waitFor(fd.get(), POLLOUT, deadline))
                return Result::Failed;
        } else if (errno != EINTR) {
            return Result::Failed;
        }
    }
    QByteArray answer;
    while (answer.size() < replySize) {
        char buffer[64];
        const ssize_t n
            = ::recv(fd.get(), buffer, size_t(std::min<qsizetype>(sizeof buffer, replySize - answer.size())), 0);
        if (n > 0) {
            answer.append(buffer, n);
        } else if (n == 0 || errno == ECONNRESET) {
            return Result::Busy; // closed without an answer
        } else if (errno == EAGAIN) {
            if (!waitFor(fd.get(), POLLIN, deadline))
                return Result::Failed;
        } else if (errno != EINTR) {
            return Result::Failed;
        }
    }
    *reply = answer;
    return Result::Delivered;
}

} // namespace Handover

namespace {

// One launch's connection: read as its bytes come, dropped at the first
// wrong byte, at the size limit or when its time is up.
class Connection : public QObject
{
public:
    Connection(int fd, HandoverServer *server, std::function<void(Connection *)> closed)
        : QObject(server)
        , m_fd(fd)
        , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
        , m_closed(std::move(closed))
    {
        connect(m_notifier, &QSocketNotifier::activated, this, [this, server] { read(server); });
        QTimer::singleShot(ConnectionTimeoutMs, this, &Connection::close);
    }
    ~Connection() override { m_notifier->setEnabled(false); }

    void close()
    {
        if (m_fd.get() < 0)
            return;
        m_notifier->setEnabled(false);
        m_fd.reset();
        m_closed(this);
        deleteLater();
    }

private:
    void read(HandoverServer *server)
    {
        char buffer[64 * 1024];
        for (;;) {
            const ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN)
                return;
            if (n <= 0)
                return close();
            switch (m_reader.feed(buffer, n)) {
            case Handover::MessageReader::Incomplete:
                continue;
            case Handover::MessageReader::Invalid:
                return close();
            case Handover::MessageReader::Complete:
                return deliver(server);
            }
        }
    }

    void deliver(HandoverServer *server)
    {
        // A sender that gave up waiting has started a window of its own;
        // anything after the message is not ours either.
        char next;
        const ssize_t n = ::recv(m_fd.get(), &next, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n >= 0 || errno != EAGAIN)
            return close();
        const QStringList paths = m_reader.paths();
        const QByteArray ack = Handover::encodeAck(quint32(paths.size()));
        emit server->filesReceived(paths);
        if (m_fd.get() >= 0)
            ::send(m_fd.get(), ack.constData(), size_t(ack.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        close();
    }

    Descriptor m_fd;
    QSocketNotifier *m_notifier;
    std::function<void(Connection *)> m_closed;
    Handover::MessageReader m_reader;
};

} // namespace

struct HandoverServer::Private
{
    HandoverServer *q;
    Descriptor listener;
    QSocketNotifier *notifier = nullptr;
    QByteArray path;
    // The socket file as bound, to remove only ours when closing.
    dev_t device = 0;
    ino_t inode = 0;
    QList<Connection *> connections;

    void acceptAll();
};

void HandoverServer::Private::acceptAll()
{
    for (;;) {
        Descriptor fd(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (fd.get() < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: all taken; EMFILE and the like: the rest wait
        }
        if (!peerIsThisUser(fd.get()) || connections.size() >= MaxConnections)
            continue;
        connections.append(new Connection(fd.release(), q, [this](Connection *c) { connections.removeOne(c); }));
    }
}

HandoverServer::HandoverServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

HandoverServer::~HandoverServer()
{
    for (Connection *connection : std::exchange(d->connections, {}))
        delete connection;
    if (d->listener.get() < 0)
        return;
    delete d->notifier;
    // While this socket is open nobody takes its place (they find it
    // answering), so the file at the path is still ours when it is our inode.
    struct stat st;
    if (::lstat(d->path.constData(), &st) == 0 && st.st_dev == d->device && st.st_ino == d->inode)
        ::unlink(d->path.constData());
    d->listener.reset();
}

bool HandoverServer::isListening() const
{
    return d->listener.get() >= 0;
}

HandoverServer::Listen HandoverServer::listen(const QString &endpoint)
{
    if (isListening())
        return Listen::Failed;
    const QByteArray path = QFile::encodeName(endpoint);
    const QByteArray folder = QFile::encodeName(QFileInfo(endpoint).path());
    sockaddr_un address;
    if (!socketAddress(path, &address))
        return Listen::Failed;
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return Listen::Failed;
    if (!isPrivateFolder(folder))
        return Listen::Failed;

    // Who checks for a live window, replaces a dead one's socket and starts
    // listening does so holding this lock, so two launches at once cannot
    // both listen, nor one remove the socket another has just bound.
    QByteArray lockPath = path;
    lockPath.chop(int(qstrlen(".socket")));
    lockPath += ".lock";
    const Descriptor lock(::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0)
        return Listen::Failed;
    const QDeadlineTimer lockDeadline(LockTimeoutMs);
    while (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return Listen::Failed;
        if (lockDeadline.hasExpired())
            return Listen::InUse;
        QThread::msleep(5);
    }

    const Descriptor probe(connectTo(path));
    if (probe.get() >= 0 || errno == EAGAIN)
        return Listen::InUse;
    if (errno != ENOENT && errno != ECONNREFUSED)
        return Listen::Failed;
    if (::unlink(path.constData()) != 0 && errno != ENOENT)
        return Listen::Failed;
    Descriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    struct stat st;
    if (listener.get() < 0 || ::bind(listener.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return Listen::Failed;
    if (::chmod(path.constData(), 0600) != 0 || ::listen(listener.get(), SOMAXCONN) != 0
        || ::lstat(path.constData(), &st) != 0) {
        ::unlink(path.constData());
        return Listen::Failed;
    }
    d->path = path;
    d->device = st.st_dev;
    d->inode = st.st_ino;
    d->listener.reset(listener.release());
    d->notifier = new QSocketNotifier(d->listener.get(), QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, [this] { d->acceptAll(); });
    return Listen::Listening;
}
