/*
 * Decides whether a launch gives its paths to a window already listening or becomes that window
 * itself. handOverOrServe tries handOver first and calls listen only when nobody is at the
 * endpoint. If another launch takes the endpoint in between, or the window is busy, it goes round
 * again until the claim deadline.
 */
#include "Handover.h"
#include "EndpointNames.h"
#include "HandoverMessage.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QThread>

namespace Handover {

QString shortHash(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

QString sessionOverrideTag()
{
    const QString name = qEnvironmentVariable("QORAVIN_TXT_MERGER_SESSION");
    return name.isEmpty() ? QString() : shortHash(name);
}

Result handOver(const QString &endpoint, const QStringList &paths, int timeoutMs)
{
    const QByteArray message = encodeMessage(paths);
    if (message.isEmpty())
        return Result::Failed;
    QByteArray reply;
    const Result result = exchange(endpoint, message, AckSize, &reply, timeoutMs);
    // Delivered only says that a reply came, so it must also acknowledge the same number of paths
    // as were sent.
    if (result == Result::Delivered && reply != encodeAck(quint32(paths.size())))
        return Result::Failed;
    return result;
}

Launch handOverOrServe(HandoverServer &server, const QString &endpoint, const QStringList &paths)
{
    if (endpoint.isEmpty())
        return Launch::Alone;
    const QDeadlineTimer deadline(ClaimTimeoutMs);
    for (;;) {
        switch (handOver(endpoint, paths)) {
        case Result::Delivered:
            return Launch::HandedOver;
        case Result::Failed:
            return Launch::Alone;
        case Result::NoWindow:
            switch (server.listen(endpoint)) {
            case HandoverServer::Listen::Listening:
                return Launch::Serving;
            case HandoverServer::Listen::Failed:
                return Launch::Alone;
            case HandoverServer::Listen::InUse:
                break; // another launch came first: hand over to it
            }
            break;
        case Result::Busy:
            break;
        }
        // Tested after the attempt, so at least one is made; an attempt begun just before the
        // deadline still runs for its own timeout.
        if (deadline.hasExpired())
            return Launch::Alone;
        QThread::msleep(20);
    }
}

} // namespace Handover
