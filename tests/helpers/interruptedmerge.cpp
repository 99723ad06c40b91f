// A converting merge (UTF-8 in, GB18030 out) that ends the hard way, as a kill
// or a crash would, at one of its output's calls; for the tests of what an
// interrupted merge leaves behind.
//   interruptedmerge count OUTPUT INPUT...   merges, then prints the kind of each
//                                            call of the output's, one a line
//   interruptedmerge stop N OUTPUT INPUT...  ends just before the output's call N
//                                            (from 1), or right after the merge
//                                            when it makes fewer
//   interruptedmerge hold OUTPUT INPUT...    before its first write prints
//                                            "holding <temporary file>" and waits
//                                            until its standard input closes,
//                                            then finishes; 0 on success
#include "FileIo.h"
#include "MergeEngine.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <csignal>
#  include <unistd.h>
#endif

namespace {

int s_stopAt = 0;
int s_calls = 0;
bool s_hold = false;
QList<int> s_kinds;

// No destructor, no handler: what the process had open is left as a kill leaves it.
[[noreturn]] void endHard()
{
    std::fflush(stdout);
#ifdef Q_OS_WIN
    TerminateProcess(GetCurrentProcess(), 137);
#else
    ::kill(::getpid(), SIGKILL);
#endif
    std::abort();
}

int onCall(const FileIo::OutputCall &call)
{
    s_kinds.append(int(call.kind));
    if (++s_calls == s_stopAt)
        endHard();
    if (s_hold && call.kind == FileIo::OutputCall::Write) {
        s_hold = false;
        std::printf("holding %s\n", call.path.toUtf8().constData());
        std::fflush(stdout);
        while (std::getchar() != EOF) { }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const QString mode = args.isEmpty() ? QString() : args.takeFirst();
    if (mode == u"stop" && !args.isEmpty())
        s_stopAt = args.takeFirst().toInt();
    s_hold = mode == u"hold";
    if ((mode != u"count" && mode != u"stop" && mode != u"hold") || args.size() < 2)
        return 2;
    FileIo::TestHooks hooks;
    hooks.outputCall = &onCall;
    FileIo::setTestHooks(hooks);
    MergeOptions options;
    options.encoding = OutputEncoding::Gb18030;
    const QString output = args.takeFirst();
    const MergeResult result = mergeFiles(args, output, {}, options);
    if (mode == u"stop")
        endHard();
    for (const int kind : std::as_const(s_kinds))
        std::printf("%d\n", kind);
    return result.ok() ? 0 : 1;
}
