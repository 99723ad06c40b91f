#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QString>
#include <QStringList>

#ifdef Q_OS_WIN
#  define WIN32_LEAN_AND_MEAN
#  include <windows.h>
#else
#  include <sys/stat.h>
#endif

// "BCA" -> {"B", "C", "A"}: one entry per letter keeps the tables readable.
inline QStringList letters(const char *names)
{
    QStringList result;
    for (const char *c = names; *c; ++c)
        result.append(QString(QLatin1Char(*c)));
    return result;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every name under dir, hidden ones included, to see that a failed merge
// leaves nothing behind.
inline QStringList listing(const QString &dir)
{
    QStringList names;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names.append(it.next());
    names.sort();
    return names;
}

// Wine stands in for Windows in CI; what it lacks (some code pages, the
// pinyin collation) is skipped there with a message, never passed silently.
inline bool runningUnderWine()
{
#ifdef Q_OS_WIN
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// A pipe with a name, in place of a file: a FIFO at dir/name here; on Windows,
// where pipes live outside the file system, a named pipe (\\.\pipe\...) with
// no data. The path to use is returned; empty on failure.
inline QString makeNamedPipe(const QString &dir, const QString &name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(dir);
    static int serial = 0;
    const QString path = QStringLiteral("\\\\.\\pipe\\txtmerge-test-%1-%2-%3")
                             .arg(GetCurrentProcessId())
                             .arg(++serial)
                             .arg(name);
    // The server end stays open until the process ends: the pipe exists for the whole test.
    const HANDLE server = CreateNamedPipeW(reinterpret_cast<const wchar_t *>(path.utf16()), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    return server == INVALID_HANDLE_VALUE ? QString() : path;
#else
    const QString path = dir + u'/' + name;
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
#endif
}

// Why GB18030/GBK rows skip where that conversion is missing: the Windows
// build's Qt has no ICU, and this program has no Windows converter of its own yet.
inline constexpr char NoGb18030Converter[] =
    "no GB18030/GBK converter in this build (Qt without ICU on Windows); the rows need one";
