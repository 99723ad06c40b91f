// The handover over a named pipe whose name holds the user's SID and the
// session's id. Only the user may open it (its security descriptor grants
// nobody else), remote clients are refused, and each side checks that the
// process at the other end runs as the same user.
#include "EndpointNames.h"
#include "Handover.h"
#include "HandoverMessage.h"

#include <QDeadlineTimer>
#include <QTimer>
#include <QWinEventNotifier>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sddl.h>

using namespace Qt::StringLiterals;

namespace {

// A launch sends its message at once; one that has not within this time is
// dropped, so a stuck or silent one costs the window nothing.
constexpr int ConnectionTimeoutMs = 5000;
constexpr int MaxConnections = 32;
constexpr DWORD BufferSize = 64 * 1024;

class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr)
        : m_handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle)
    { }
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    HANDLE release() { return std::exchange(m_handle, nullptr); }
    void reset(HANDLE handle = nullptr)
    {
        if (m_handle)
            CloseHandle(m_handle);
        m_handle = handle == INVALID_HANDLE_VALUE ? nullptr : handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// The TOKEN_USER of a process: whom it runs as. Empty where it cannot be read.
std::vector<BYTE> tokenUser(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const Handle owned(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size))
        return {};
    return user;
}

PSID ownSid()
{
    static const std::vector<BYTE> user = tokenUser(GetCurrentProcess());
    return user.empty() ? nullptr : reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid;
}

bool processIsThisUser(ULONG pid)
{
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process || !ownSid())
        return false;
    const std::vector<BYTE> user = tokenUser(process.get());
    return !user.empty() && EqualSid(reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid, ownSid());
}

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

// One read or write on an overlapped handle, waited for until the deadline:
// ERROR_SUCCESS, WAIT_TIMEOUT (the operation then cancelled) or the error.
DWORD transfer(
    bool write, HANDLE pipe, HANDLE event, char *data, DWORD size, DWORD *done, const QDeadlineTimer &deadline)
{
    OVERLAPPED ov {};
    ov.hEvent = event;
    const BOOL ok = write ? WriteFile(pipe, data, size, nullptr, &ov) : ReadFile(pipe, data, size, nullptr, &ov);
    if (!ok && GetLastError() != ERROR_IO_PENDING)
        return GetLastError();
    const DWORD wait = WaitForSingleObject(event, DWORD(std::max<qint64>(deadline.remainingTime(), 0)));
    if (wait != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &ov);
        GetOverlappedResult(pipe, &ov, done, TRUE);
        return WAIT_TIMEOUT;
    }
    return GetOverlappedResult(pipe, &ov, done, FALSE) ? ERROR_SUCCESS : GetLastError();
}

bool closedByPeer(DWORD error)
{
    return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

} // namespace

namespace Handover {

QString sessionEndpoint()
{
    wchar_t *sid = nullptr;
    DWORD session = 0;
    if (!ownSid() || !ConvertSidToStringSidW(ownSid(), &sid) || !ProcessIdToSessionId(GetCurrentProcessId(), &session))
        return {};
    const QString user = QString::fromWCharArray(sid);
    LocalFree(sid);
    const QString tag = sessionOverrideTag();
    return u"\\\\.\\pipe\\qoravin-txt-merger."_s + user + u'.' + QString::number(session)
        + (tag.isEmpty() ? QString() : u'.' + tag);
}

Result exchange(
    const QString &endpoint, const QByteArray &message, qsizetype replySize, QByteArray *reply, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    Handle pipe;
    while (!pipe) {
        pipe.reset(CreateFileW(wide(endpoint), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe)
            break;
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND:
            return Result::NoWindow;
        case ERROR_PIPE_BUSY:
            // Every instance taken: the window makes the next one as soon as
            // it sees the last one taken.
            if (deadline.hasExpired())
                return Result::Busy;
            WaitNamedPipeW(wide(endpoint), DWORD(std::clamp<qint64>(deadline.remainingTime(), 1, 100)));
            break;
        default:
            return Result::Failed;
        }
    }
    ULONG server = 0;
    if (!GetNamedPipeServerProcessId(pipe.get(), &server) || !processIsThisUser(server))
        return Result::Failed;
    // Only the foreground process may give the foreground away, and the
    // window is to come to the front.
    AllowSetForegroundWindow(server);

    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return Result::Failed;
    QByteArray out = message;
    for (qsizetype sent = 0; sent < out.size();) {
        DWORD done = 0;
        const DWORD error = transfer(true, pipe.get(), event.get(), out.data() + sent,
            DWORD(std::min<qsizetype>(out.size() - sent, BufferSize)), &done, deadline);
        if (error != ERROR_SUCCESS)
            return closedByPeer(error) ? Result::Busy : Result::Failed;
        sent += done;
    }
    QByteArray answer(replySize, Qt::Uninitialized);
    for (qsizetype received = 0; received < replySize;) {
        DWORD done = 0;
        const DWORD error = transfer(
            false, pipe.get(), event.get(), answer.data() + received, DWORD(replySize - received), &done, deadline);
        if (error != ERROR_SUCCESS || done == 0)
            return error == ERROR_SUCCESS || closedByPeer(error) ? Result::Busy : Result::Failed;
        received += done;
    }
    *reply = answer;
    return Result::Delivered;
}

} // namespace Handover

namespace {

// Who may open the pipe: the user alone, who also owns it.
struct PipeSecurity
{
    SECURITY_DESCRIPTOR descriptor {};
    std::vector<BYTE> acl;
    SECURITY_ATTRIBUTES attributes {};

    bool init()
    {
        const PSID sid = ownSid();
        if (!sid)
            return false;
        const DWORD size = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
        acl.resize(size);
        auto *list = reinterpret_cast<PACL>(acl.data());
        attributes = { sizeof attributes, &descriptor, FALSE };
        return InitializeAcl(list, size, ACL_REVISION) && AddAccessAllowedAce(list, ACL_REVISION, GENERIC_ALL, sid)
            && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION)
            && SetSecurityDescriptorOwner(&descriptor, sid, FALSE)
            && SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
    }
};

// One instance of the pipe: first waiting for a launch, then reading its
// message, then answering; each step's completion signals the event.
class Connection : public QObject
{
public:
    enum Stage { Waiting, Reading, Answering };

    Connection(HANDLE pipe, HandoverServer *server, std::function<void(Connection *)> connected,
        std::function<void(Connection *)> closed)
        : QObject(server)
        , m_pipe(pipe)
        , m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
        , m_buffer(BufferSize)
        , m_connected(std::move(connected))
        , m_closed(std::move(closed))
    {
        m_ov.hEvent = m_event.get();
        m_notifier = new QWinEventNotifier(m_event.get(), this);
        connect(m_notifier, &QWinEventNotifier::activated, this, [this, server] { step(server); });
    }
    ~Connection() override
    {
        m_notifier->setEnabled(false);
        cancel();
    }

    bool waitForLaunch()
    {
        if (!m_event)
            return false;
        m_pending = true;
        if (ConnectNamedPipe(m_pipe.get(), &m_ov) || GetLastError() == ERROR_IO_PENDING)
            return true;
        if (GetLastError() == ERROR_PIPE_CONNECTED) { // came between creation and this call
            m_pending = false;
            m_connectedAtOnce = true;
            return SetEvent(m_event.get());
        }
        m_pending = false;
        return false;
    }

    void close()
    {
        if (!m_pipe)
            return;
        m_notifier->setEnabled(false);
        cancel();
        // Closed, not disconnected: the launch still reads the answer left in the pipe.
        m_pipe.reset();
        m_closed(this);
        deleteLater();
    }

private:
    void cancel()
    {
        if (!m_pending)
            return;
        DWORD done = 0;
        CancelIoEx(m_pipe.get(), &m_ov);
        GetOverlappedResult(m_pipe.get(), &m_ov, &done, TRUE);
        m_pending = false;
    }

    void step(HandoverServer *server)
    {
        DWORD done = 0;
        const bool ok = m_connectedAtOnce || GetOverlappedResult(m_pipe.get(), &m_ov, &done, FALSE);
        m_pending = false;
        m_connectedAtOnce = false;
        ResetEvent(m_event.get());
        switch (m_stage) {
        case Waiting:
            m_connected(this); // the next launch needs an instance of its own
            if (!ok)
                return close();
            if (ULONG client = 0; !GetNamedPipeClientProcessId(m_pipe.get(), &client) || !processIsThisUser(client))
                return close();
            QTimer::singleShot(ConnectionTimeoutMs, this, &Connection::close);
            m_stage = Reading;
            return read();
        case Reading:
            if (!ok || done == 0)
                return close();
            switch (m_reader.feed(m_buffer.data(), done)) {
            case Handover::MessageReader::Incomplete:
                return read();
            case Handover::MessageReader::Invalid:
                return close();
            case Handover::MessageReader::Complete:
                return deliver(server);
            }
            return;
        case Answering:
            return close();
        }
    }

    void read()
    {
        m_pending = true;
        if (!ReadFile(m_pipe.get(), m_buffer.data(), BufferSize, nullptr, &m_ov)
            && GetLastError() != ERROR_IO_PENDING) {
            m_pending = false;
            close();
        }
    }

    void deliver(HandoverServer *server)
    {
        // A sender that gave up waiting has started a window of its own;
        // anything after the message is not ours either.
        DWORD waiting = 0;
        if (!PeekNamedPipe(m_pipe.get(), nullptr, 0, nullptr, &waiting, nullptr) || waiting != 0)
            return close();
        const QStringList paths = m_reader.paths();
        m_ack = Handover::encodeAck(quint32(paths.size()));
        emit server->filesReceived(paths);
        m_stage = Answering;
        m_pending = true;
        if (!WriteFile(m_pipe.get(), m_ack.constData(), DWORD(m_ack.size()), nullptr, &m_ov)
            && GetLastError() != ERROR_IO_PENDING) {
            m_pending = false;
            close();
        }
    }

    Handle m_pipe;
    Handle m_event;
    OVERLAPPED m_ov {};
    QWinEventNotifier *m_notifier = nullptr;
    std::vector<char> m_buffer;
    Handover::MessageReader m_reader;
    QByteArray m_ack;
    Stage m_stage = Waiting;
    bool m_pending = false;
    bool m_connectedAtOnce = false;
    std::function<void(Connection *)> m_connected;
    std::function<void(Connection *)> m_closed;
};

} // namespace

struct HandoverServer::Private
{
    HandoverServer *q;
    QString name;
    PipeSecurity security;
    Handle claim; // held while this process serves the session
    Connection *waiting = nullptr; // the instance the next launch connects to
    QList<Connection *> connections;

    // The first instance claims the name: it fails where another process has it.
    bool createInstance(bool first);
};

bool HandoverServer::Private::createInstance(bool first)
{
    const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    HANDLE pipe = CreateNamedPipeW(wide(name), openMode,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, PIPE_UNLIMITED_INSTANCES,
        BufferSize, BufferSize, 0, &security.attributes);
    if (pipe == INVALID_HANDLE_VALUE)
        return false;
    auto *connection = new Connection(
        pipe, q,
        [this](Connection *c) {
            // Connected: no longer the waiting one; beyond the limit, the new
            // waiting instance is made when one closes.
            if (waiting == c) {
                waiting = nullptr;
                connections.append(c);
                if (connections.size() < MaxConnections)
                    createInstance(false);
            }
        },
        [this](Connection *c) {
            if (waiting == c)
                waiting = nullptr;
            connections.removeOne(c);
            if (!waiting && !name.isEmpty())
                createInstance(false);
        });
    if (!connection->waitForLaunch()) {
        const DWORD error = GetLastError();
        delete connection;
        SetLastError(error);
        return false;
    }
    waiting = connection;
    return true;
}

HandoverServer::HandoverServer(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

HandoverServer::~HandoverServer()
{
    d->name.clear(); // no new instances while closing
    for (Connection *connection : std::exchange(d->connections, {}))
        delete connection;
    delete std::exchange(d->waiting, nullptr);
}

bool HandoverServer::isListening() const
{
    return !d->name.isEmpty();
}

HandoverServer::Listen HandoverServer::listen(const QString &endpoint)
{
    if (isListening() || !d->security.init())
        return Listen::Failed;
    // Whoever serves the session holds this mutex, made at once or found
    // there: of two launches at once one goes on, also where the system does
    // not refuse a second first instance of a pipe (Wine).
    Handle claim(CreateMutexW(
        &d->security.attributes, FALSE, wide(u"Local\\"_s + endpoint.mid(endpoint.lastIndexOf(u'\\') + 1))));
    if (!claim)
        return GetLastError() == ERROR_ACCESS_DENIED ? Listen::InUse : Listen::Failed;
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return Listen::InUse;
    d->name = endpoint;
    if (d->createInstance(true)) {
        d->claim.reset(claim.release());
        return Listen::Listening;
    }
    const DWORD error = GetLastError();
    d->name.clear();
    return error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY ? Listen::InUse : Listen::Failed;
}
