#include "Handover.h"
#include "HandoverFixture.h"
#include "HandoverMessage.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <aclapi.h>
#else
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using Handover::Result;

namespace {

// An absolute path as this platform writes one.
QString absolute(const QString &path)
{
#ifdef Q_OS_WIN
    return u"C:/"_s + path;
#else
    return u'/' + path;
#endif
}

// Runs a blocking call (a launch's side) on a thread of its own while this
// thread, where the server lives, goes on serving.
Result inThread(const std::function<Result()> &call)
{
    Result result = Result::Failed;
    const std::unique_ptr<QThread> thread(QThread::create([&] { result = call(); }));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    return result;
}

QByteArray u32(quint32 value)
{
    char raw[4];
    qToBigEndian(value, raw);
    return QByteArray(raw, 4);
}

// A message as a launch would build it, but with the given header and path bytes.
QByteArray rawMessage(quint32 count, const QList<QByteArray> &paths, const char *magic = Handover::Magic,
    quint32 version = Handover::Version)
{
    QByteArray bytes = QByteArray(magic, 4) + u32(version) + u32(count);
    for (const QByteArray &path : paths)
        bytes += u32(quint32(path.size())) + path;
    return bytes;
}

// A launch that connects and sends what it is given, then says nothing more
// and stays connected for as long as it lives.
class SilentLaunch
{
public:
    SilentLaunch() = default;
    SilentLaunch(const SilentLaunch &) = delete;
    SilentLaunch &operator=(const SilentLaunch &) = delete;
    // False while the window has no free place (on Windows, until it makes
    // the next instance of its pipe).
    bool open(const QString &endpoint)
    {
#ifdef Q_OS_WIN
        if (m_pipe == INVALID_HANDLE_VALUE)
            m_pipe = CreateFileW(reinterpret_cast<const wchar_t *>(endpoint.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                nullptr, OPEN_EXISTING, 0, nullptr);
        return m_pipe != INVALID_HANDLE_VALUE;
#else
        if (m_fd >= 0)
            return true;
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(endpoint);
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0 && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        return m_fd >= 0;
#endif
    }
    ~SilentLaunch()
    {
#ifdef Q_OS_WIN
        if (m_pipe != INVALID_HANDLE_VALUE)
            CloseHandle(m_pipe);
#else
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    bool send(const QByteArray &bytes)
    {
#ifdef Q_OS_WIN
        DWORD written = 0;
        return m_pipe != INVALID_HANDLE_VALUE
            && WriteFile(m_pipe, bytes.constData(), DWORD(bytes.size()), &written, nullptr)
            && written == DWORD(bytes.size());
#else
        return m_fd >= 0 && ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
#endif
    }

private:
#ifdef Q_OS_WIN
    HANDLE m_pipe = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

// handoverpeer (tests/helpers), built beside the tests: a launch in a process of its own.
class Peer
{
public:
    explicit Peer(const QStringList &paths)
    {
        m_process.start(QCoreApplication::applicationDirPath() + u"/handoverpeer"_s, paths);
    }
    ~Peer()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    QProcess &process() { return m_process; }
    // Reading its output may have seen its end already.
    bool hasEnded() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(30000); }
    void go() { m_process.write("go\n"); }
    // Its next line; empty when none came in time.
    QString nextLine()
    {
        const QDeadlineTimer deadline(30000);
        while (!m_process.canReadLine() && !deadline.hasExpired())
            m_process.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    QProcess m_process;
};

} // namespace

class TestHandover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void handOver_pathsArriveInOrder_data();
    void handOver_pathsArriveInOrder();
    void badMessages_areDroppedAndServingGoesOn_data();
    void badMessages_areDroppedAndServingGoesOn();
    void silentLaunches_holdUpNoOther();
    void noWindow_failsAtOnce();
    void secondServer_findsTheEndpointTaken();
    void deadWindow_isReplaced();
    void launchesAtOnce_exactlyOneServes();
    void endpoint_onlyTheUserMayReach_data();
    void endpoint_onlyTheUserMayReach();
    void unsafeFolder_isRefused_data();
    void unsafeFolder_isRefused();
    void otherUser_isIgnored();

private:
    // A sound launch after the others is served, and it alone.
    void nextLaunchServedAlone(const QSignalSpy &received);

    HandoverFixture m_fixture;
    QString m_endpoint;
};

void TestHandover::initTestCase()
{
    QVERIFY(m_fixture.isValid());
}

void TestHandover::init()
{
    m_endpoint = m_fixture.newSession();
    QVERIFY(!m_endpoint.isEmpty());
}

void TestHandover::nextLaunchServedAlone(const QSignalSpy &received)
{
    const QStringList good = { absolute(u"第1章.txt"_s) };
    QCOMPARE(inThread([&] { return Handover::handOver(m_endpoint, good); }), Result::Delivered);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), good);
}

void TestHandover::handOver_pathsArriveInOrder_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::newRow("Chinese names with spaces, one twice") << QStringList { absolute(u"书 库/第1章 风雨.txt"_s),
        absolute(u"书 库/第 2 章.txt"_s), absolute(u"a/b c.TXT"_s), absolute(u"书 库/第1章 风雨.txt"_s) };
    QTest::newRow("one file, as 打开方式 sends each") << QStringList { absolute(u"文档/附录.txt"_s) };
    QTest::newRow("none: only to the front") << QStringList {};
    QStringList many;
    for (int i = 1; i <= 3000; ++i)
        many.append(absolute(u"长篇小说/第%1章 一个很长很长的标题.txt"_s.arg(i)));
    QTest::newRow("more than one read holds") << many;
}

void TestHandover::handOver_pathsArriveInOrder()
{
    QFETCH(QStringList, paths);
    HandoverServer server;
    QCOMPARE(server.listen(m_endpoint), HandoverServer::Listen::Listening);
    QSignalSpy received(&server, &HandoverServer::filesReceived);

    QCOMPARE(inThread([&] { return Handover::handOver(m_endpoint, paths); }), Result::Delivered);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toStringList(), paths);
}

void TestHandover::badMessages_areDroppedAndServingGoesOn_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Sent, then the launch hangs up without waiting for an answer; else it
    // waits, and the window must close without one.
    QTest::addColumn<bool>("hangUp");

    const QByteArray path = absolute(u"a.txt"_s).toUtf8();
    const QByteArray valid = rawMessage(1, { path });
    QTest::newRow("wrong magic") << rawMessage(1, { path }, "QTMX") << false;
    QTest::newRow("another version") << rawMessage(1, { path }, Handover::Magic, 2) << false;
    QTest::newRow("the answer's magic") << rawMessage(1, { path }, Handover::AckMagic) << false;
    QTest::newRow("more paths than can fit") << rawMessage(0xFFFFFFFF, {}) << false;
    QTest::newRow("a path longer than the limit") << QByteArray(rawMessage(1, {}) + u32(0x7FFFFFFF) + "/a") << false;
    QList<QByteArray> many(200000, QByteArray(100, 'a').prepend('/'));
    QTest::newRow("growing past the size limit") << rawMessage(quint32(many.size()), many) << false;
    QTest::newRow("relative path") << rawMessage(1, { "a.txt" }) << false;
    QTest::newRow("a Qt resource, which Qt calls absolute") << rawMessage(1, { ":/i18n/qtbase_zh_CN.qm" }) << false;
    QTest::newRow("not UTF-8") << rawMessage(1, { QByteArray(path).append("\xff\xfe") }) << false;
    QTest::newRow("NUL in a path") << rawMessage(1, { QByteArray(path).append('\0').append("b") }) << false;
    QTest::newRow("empty path") << rawMessage(2, { path, {} }) << false;
    QTest::newRow("bytes after the message") << QByteArray(valid + "x") << false;
    QTest::newRow("fewer paths than counted") << rawMessage(2, { path }) << true;
    QTest::newRow("cut short in a path") << valid.chopped(2) << true;
    QTest::newRow("cut short in the header") << valid.left(6) << true;
}

void TestHandover::badMessages_areDroppedAndServingGoesOn()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hangUp);
    HandoverServer server;
    QCOMPARE(server.listen(m_endpoint), HandoverServer::Listen::Listening);
    QSignalSpy received(&server, &HandoverServer::filesReceived);

    QByteArray reply;
    const qsizetype replySize = hangUp ? 0 : Handover::AckSize;
    const Result result = inThread([&] { return Handover::exchange(m_endpoint, bytes, replySize, &reply, 30000); });
    if (!hangUp) {
        QCOMPARE(result, Result::Busy); // closed, unanswered
        QCOMPARE(reply, QByteArray());
    }

    nextLaunchServedAlone(received);
}

// A launch that connects and stalls, mid-message or before it, costs the
// window nothing: the next one is served at once.
void TestHandover::silentLaunches_holdUpNoOther()
{
    HandoverServer server;
    QCOMPARE(server.listen(m_endpoint), HandoverServer::Listen::Listening);
    QSignalSpy received(&server, &HandoverServer::filesReceived);
    SilentLaunch mute;
    SilentLaunch stalled;
    QTRY_VERIFY(mute.open(m_endpoint));
    QTRY_VERIFY(stalled.open(m_endpoint));
    QVERIFY(stalled.send(Handover::encodeMessage({ absolute(u"a.txt"_s), absolute(u"b.txt"_s) }).chopped(3)));

    nextLaunchServedAlone(received);
}

// Without a window the launch learns so at once, not after waiting for an answer.
void TestHandover::noWindow_failsAtOnce()
{
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(Handover::handOver(m_endpoint, { absolute(u"a.txt"_s) }), Result::NoWindow);
    QVERIFY2(clock.elapsed() < Handover::AckTimeoutMs, "it waited as for an answer");
}

void TestHandover::secondServer_findsTheEndpointTaken()
{
    auto first = std::make_unique<HandoverServer>();
    QCOMPARE(first->listen(m_endpoint), HandoverServer::Listen::Listening);
    HandoverServer second;
    QCOMPARE(second.listen(m_endpoint), HandoverServer::Listen::InUse);
    QVERIFY(!second.isListening());
    // A window that closes gives the place up.
    first.reset();
    QCOMPARE(second.listen(m_endpoint), HandoverServer::Listen::Listening);
    QCOMPARE(inThread([&] { return Handover::handOver(m_endpoint, {}); }), Result::Delivered);
}

// A window killed without closing (a crash) leaves at most a socket nobody
// answers on; the next launch finds no window and takes its place.
void TestHandover::deadWindow_isReplaced()
{
    {
        Peer dead({});
        QCOMPARE(dead.nextLine(), u"ready"_s);
        dead.go();
        QCOMPARE(dead.nextLine(), u"serving"_s);
        dead.process().kill();
        QVERIFY(dead.hasEnded());
    }
#ifndef Q_OS_WIN
    QVERIFY2(QFileInfo(m_endpoint).exists(), "the killed window's socket should be left behind");
#endif
    QCOMPARE(Handover::handOver(m_endpoint, { absolute(u"a.txt"_s) }), Result::NoWindow);
    HandoverServer server;
    QCOMPARE(Handover::handOverOrServe(server, m_endpoint, { absolute(u"a.txt"_s) }), Handover::Launch::Serving);
    QSignalSpy received(&server, &HandoverServer::filesReceived);
    QCOMPARE(inThread([&] { return Handover::handOver(m_endpoint, { absolute(u"b.txt"_s) }); }), Result::Delivered);
    QCOMPARE(received.size(), 1);
}

// Launches let go at the same moment (发送到 with per-file starts): one
// becomes the window, every other hands it its files, none is lost.
void TestHandover::launchesAtOnce_exactlyOneServes()
{
    constexpr int Count = 4;
    std::vector<std::unique_ptr<Peer>> peers;
    QStringList expected;
    for (int i = 1; i <= Count; ++i) {
        const QStringList paths = { absolute(u"第%1章 上.txt"_s.arg(i)), absolute(u"第%1章 下.txt"_s.arg(i)) };
        peers.push_back(std::make_unique<Peer>(paths));
        expected.append(u"files:"_s + paths.join(u'|'));
    }
    for (auto &peer : peers)
        QCOMPARE(peer->nextLine(), u"ready"_s);
    for (auto &peer : peers)
        peer->go();

    Peer *serving = nullptr;
    for (int i = 0; i < Count; ++i) {
        const QString said = peers[i]->nextLine();
        if (said == u"serving"_s) {
            QVERIFY2(!serving, "two launches became the window");
            serving = peers[i].get();
            expected.removeAt(i); // its own files are in its list already
        } else {
            QCOMPARE(said, u"handed over"_s);
            QVERIFY(peers[i]->hasEnded());
            QCOMPARE(peers[i]->process().exitCode(), 0);
        }
    }
    QVERIFY2(serving, "no launch became the window");
    QStringList received;
    for (int i = 0; i < Count - 1; ++i)
        received.append(serving->nextLine());
    received.sort();
    expected.sort();
    QCOMPARE(received, expected);
}

void TestHandover::endpoint_onlyTheUserMayReach_data()
{
    QTest::addColumn<QString>("runtimeFolder"); // XDG_RUNTIME_DIR, "" unset
    QTest::addColumn<int>("runtimeMode");
    QTest::addColumn<bool>("inRuntimeFolder");
#ifdef Q_OS_WIN
    QTest::newRow("pipe") << QString() << 0 << false;
#else
    QTest::newRow("the runtime folder") << m_fixture.runtimeFolder() << 0700 << true;
    QTest::newRow("no runtime folder: the temp folder") << QString() << 0 << false;
    QTest::newRow("a runtime folder others may enter: the temp folder") << m_fixture.runtimeFolder() << 0711 << false;
#endif
}

void TestHandover::endpoint_onlyTheUserMayReach()
{
#ifdef Q_OS_WIN
    HandoverServer server;
    QCOMPARE(server.listen(m_endpoint), HandoverServer::Listen::Listening);
    const HANDLE pipe = CreateFileW(
        reinterpret_cast<const wchar_t *>(m_endpoint.utf16()), READ_CONTROL, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    QVERIFY(pipe != INVALID_HANDLE_VALUE);
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD error = GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        &owner, nullptr, &dacl, nullptr, &descriptor);
    CloseHandle(pipe);
    QCOMPARE(error, DWORD(ERROR_SUCCESS));
    HANDLE token = nullptr;
    QVERIFY(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    char user[256];
    DWORD size = 0;
    const bool gotUser = GetTokenInformation(token, TokenUser, user, sizeof user, &size);
    CloseHandle(token);
    QVERIFY(gotUser);
    const PSID self = reinterpret_cast<TOKEN_USER *>(user)->User.Sid;
    QVERIFY(owner && EqualSid(owner, self));
    QVERIFY(dacl);
    QCOMPARE(int(dacl->AceCount), 1);
    void *ace = nullptr;
    QVERIFY(GetAce(dacl, 0, &ace));
    QCOMPARE(int(static_cast<ACE_HEADER *>(ace)->AceType), ACCESS_ALLOWED_ACE_TYPE);
    QVERIFY(EqualSid(&static_cast<ACCESS_ALLOWED_ACE *>(ace)->SidStart, self));
    LocalFree(descriptor);
#else
    QFETCH(QString, runtimeFolder);
    QFETCH(int, runtimeMode);
    QFETCH(bool, inRuntimeFolder);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    if (runtimeFolder.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        QCOMPARE(::chmod(QFile::encodeName(runtimeFolder).constData(), mode_t(runtimeMode)), 0);
    const QString endpoint = Handover::sessionEndpoint();
    HandoverServer server;
    const HandoverServer::Listen listened = server.listen(endpoint);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_fixture.runtimeFolder()));
    ::chmod(QFile::encodeName(m_fixture.runtimeFolder()).constData(), 0700);
    qputenv("TMPDIR", oldTemp);
    QCOMPARE(listened, HandoverServer::Listen::Listening);

    const QString folder = QFileInfo(endpoint).path();
    QCOMPARE(QFileInfo(folder).path(), inRuntimeFolder ? runtimeFolder : temp.path());
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QCOMPARE(::lstat(QFile::encodeName(endpoint).constData(), &st), 0);
    QVERIFY(S_ISSOCK(st.st_mode));
    QCOMPARE(st.st_uid, ::getuid());
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
#endif
}

void TestHandover::unsafeFolder_isRefused_data()
{
    QTest::addColumn<bool>("link");
    QTest::newRow("open to others") << false;
    QTest::newRow("a link to a private folder") << true;
}

// The folder under the temp folder, where anyone may make one of that name
// first: one not this user's alone is left as it is and not used.
void TestHandover::unsafeFolder_isRefused()
{
#ifdef Q_OS_WIN
    QSKIP("Named pipes live outside the file system");
#else
    QFETCH(bool, link);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    const QString endpoint = Handover::sessionEndpoint();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_fixture.runtimeFolder()));
    qputenv("TMPDIR", oldTemp);
    const QByteArray folder = QFile::encodeName(QFileInfo(endpoint).path());
    if (link) {
        const QByteArray target = QFile::encodeName(temp.filePath(u"private"_s));
        QCOMPARE(::mkdir(target.constData(), 0700), 0);
        QCOMPARE(::symlink(target.constData(), folder.constData()), 0);
    } else {
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
    }

    HandoverServer server;
    QCOMPARE(Handover::handOverOrServe(server, endpoint, { absolute(u"a.txt"_s) }), Handover::Launch::Alone);
    QVERIFY(!server.isListening());
    struct stat st;
    QCOMPARE(::lstat(folder.constData(), &st), 0);
    QCOMPARE(S_ISLNK(st.st_mode), link);
    if (!link)
        QCOMPARE(st.st_mode & 07777, mode_t(0755));
    QVERIFY(!QFileInfo::exists(endpoint));
#endif
}

// Another user who reaches the socket (here through folders opened for the
// test) is dropped unanswered: the window asks the kernel who is calling.
void TestHandover::otherUser_isIgnored()
{
#ifdef Q_OS_WIN
    QSKIP("Needs a second account; the pipe's security is checked in endpoint_onlyTheUserMayReach");
#else
    if (::geteuid() != 0)
        QSKIP("Only root can act as another user here");
    HandoverServer server;
    QCOMPARE(server.listen(m_endpoint), HandoverServer::Listen::Listening);
    QSignalSpy received(&server, &HandoverServer::filesReceived);
    const QByteArray runtime = QFile::encodeName(m_fixture.runtimeFolder());
    const QByteArray folder = QFile::encodeName(QFileInfo(m_endpoint).path());
    const QByteArray socketPath = QFile::encodeName(m_endpoint);
    for (const QByteArray &dir : { runtime, folder })
        QCOMPARE(::chmod(dir.constData(), 0711), 0);
    QCOMPARE(::chmod(socketPath.constData(), 0666), 0);
    const QByteArray message = Handover::encodeMessage({ absolute(u"a.txt"_s) });

    const pid_t child = ::fork();
    if (child == 0) {
        // 0: dropped unanswered; 1: answered; 2: could not connect; 3: no end in time.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(4);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            ::_exit(2);
        ::send(fd, message.constData(), size_t(message.size()), MSG_NOSIGNAL);
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, 20000) <= 0)
            ::_exit(3);
        char byte;
        ::_exit(::recv(fd, &byte, 1, 0) > 0 ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = 0;
    bool ended = false;
    const auto reap = [&] { return ended = ended || ::waitpid(child, &status, WNOHANG) == child; };
    QTRY_VERIFY_WITH_TIMEOUT(reap(), 30000);
    for (const QByteArray &dir : { runtime, folder })
        ::chmod(dir.constData(), 0700);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(received.size(), 0);
#endif
}

QTEST_GUILESS_MAIN(TestHandover)
#include "tst_handover.moc"
