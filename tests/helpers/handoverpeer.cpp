// A launch of the program reduced to its handover, for the tests of what
// launches in other processes do: several at once, one that dies.
//   handoverpeer [PATH...]
// Writes "ready" and waits for a line on its standard input, so that a test
// can let several go at the same moment; then hands the paths to the
// session's window or becomes that window. It writes "handed over" and ends
// (status 0), or "alone" (status 3), or writes "serving" and then a line
// "files:PATH|PATH..." for each launch it receives, until its standard input
// closes.
#include "Handover.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

bool readLine()
{
    char line[256];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    say(u"ready"_s);
    if (!readLine())
        return 2;
    HandoverServer server;
    switch (Handover::handOverOrServe(server, Handover::sessionEndpoint(), app.arguments().mid(1))) {
    case Handover::Launch::HandedOver:
        say(u"handed over"_s);
        return 0;
    case Handover::Launch::Alone:
        say(u"alone"_s);
        return 3;
    case Handover::Launch::Serving:
        break;
    }
    QObject::connect(
        &server, &HandoverServer::filesReceived, [](const QStringList &paths) { say(u"files:"_s + paths.join(u'|')); });
    // Standard input is no socket on Windows: a thread waits for its end.
    QThread *stdinWatch = QThread::create([] {
        while (readLine()) { }
    });
    QObject::connect(stdinWatch, &QThread::finished, &app, &QCoreApplication::quit);
    stdinWatch->start();
    say(u"serving"_s);
    const int status = app.exec();
    stdinWatch->wait();
    delete stdinWatch;
    return status;
}
