#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

// One window per user and session: a launch with files while that window is
// open hands them over and ends; the window appends them. The platform's own
// local channel carries them (posix/: a Unix domain socket in a private
// folder; windows/: a named pipe only the user may open), and each side makes
// sure the other runs as the same user.
namespace Handover {

// How long a sender waits for the window's answer before it starts a window
// of its own rather than lose the files; and how long a launch retries while
// another one is taking the window's place.
inline constexpr int AckTimeoutMs = 2000;
inline constexpr int ClaimTimeoutMs = 3000;

// Where this user's window of this session listens: a socket's path or a
// pipe's name; empty where there is none (no private folder can be had).
// QORAVIN_TXT_MERGER_SESSION, when set, narrows the session to a name of its
// own, so that tests keep their windows apart from the user's.
QString sessionEndpoint();

enum class Result {
    Delivered, // the window took the files
    NoWindow, // nobody listens there
    Busy, // a window listens but closed before answering (going away, or full): try again
    Failed, // no answer in time, or the other side is not this user's
};

// Sends message and waits up to timeoutMs for the reply of replySize bytes.
// Delivered means the reply came (into *reply), whatever it says.
Result exchange(
    const QString &endpoint, const QByteArray &message, qsizetype replySize, QByteArray *reply, int timeoutMs);

// Hands the paths (absolute, in order) to the window at endpoint.
Result handOver(const QString &endpoint, const QStringList &paths, int timeoutMs = AckTimeoutMs);

} // namespace Handover

// The window's side: listens at an endpoint and reads what launches send, in
// the thread it lives in, without ever waiting on one (each has a few seconds
// and MaxMessageSize bytes); anything but a whole, valid message from this
// user is dropped unanswered.
class HandoverServer : public QObject
{
    Q_OBJECT

public:
    enum class Listen {
        Listening,
        InUse, // another window listens there
        Failed, // no private place for it, or the system refused
    };

    explicit HandoverServer(QObject *parent = nullptr);
    ~HandoverServer() override;

    // Takes the endpoint, replacing what a window that ended without
    // closing left there (a socket nobody accepts on).
    Listen listen(const QString &endpoint);
    bool isListening() const;

    struct Private;

signals:
    // A launch's files, in its order; empty when it gave none (the window is
    // then only to come to the front).
    void filesReceived(const QStringList &paths);

private:
    std::unique_ptr<Private> d;
};

namespace Handover {

enum class Launch { HandedOver, Serving, Alone };

// What a launch does: hand its paths to the session's window if one is open
// (HandedOver), else become that window (Serving: server listens). Two
// launches at once end with one of them serving. Alone: neither could be
// done (a window that does not answer, or no endpoint): this launch opens a
// window of its own, as before.
Launch handOverOrServe(HandoverServer &server, const QString &endpoint, const QStringList &paths);

} // namespace Handover
