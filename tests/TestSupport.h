#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

#include "Encodings.h"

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

// A name that stands for a character device on this platform.
inline QString deviceName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("NUL");
#else
    return QStringLiteral("/dev/null");
#endif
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

// Fixtures in a legacy encoding, by Qt's codec name. Windows' Qt has no ICU:
// there the system's code page for that codec (from the encoding table)
// makes them, as Windows programs write them. Empty when this system cannot
// encode the text so (Wine has GBK, 936, but not GB18030, 54936, so it
// cannot write GB18030's four-byte codes).
inline QByteArray encodeText(const char *codec, const QString &text)
{
#ifdef Q_OS_WIN
    unsigned page = 0;
    const QByteArray name = QByteArray(codec).toUpper();
    for (int e = 0; e <= int(TextEncoding::Windows1252) && page == 0; ++e) {
        const EncodingInfo &info = encodingInfo(TextEncoding(e));
        if (info.codec && (name == QByteArray(info.codec).toUpper()
                           || QByteArray(info.detectorNames).split('|').contains(name)))
            page = info.codePage;
    }
    if (page == 0) { // a Unicode form: Qt has those
        QStringEncoder encoder(codec);
        const QByteArray bytes = encoder.encode(text);
        return !encoder.isValid() || encoder.hasError() ? QByteArray() : bytes;
    }
    if (page == 54936 && !IsValidCodePage(page))
        page = 936;
    const auto *w = reinterpret_cast<const wchar_t *>(text.utf16());
    BOOL lossy = FALSE;
    // The default-character check is refused for UTF-7/8 and 54936 only.
    BOOL *check = page == 54936 ? nullptr : &lossy;
    const int size = WideCharToMultiByte(page, 0, w, int(text.size()), nullptr, 0, nullptr, check);
    QByteArray bytes(size, Qt::Uninitialized);
    if (size <= 0 || WideCharToMultiByte(page, 0, w, int(text.size()), bytes.data(), size, nullptr, check) != size
        || lossy)
        return QByteArray();
    return bytes;
#else
    QStringEncoder encoder(codec);
    const QByteArray bytes = encoder.encode(text);
    return encoder.hasError() ? QByteArray() : bytes;
#endif
}

#ifdef Q_OS_WIN
// Whether a row's bytes, written by this Windows' code page, may not be EUC-JP
// as the decoder's tables have it: Wine's code page 20932 writes its own
// bytes for some characters and for JIS X 0212's codes (0x8F and two bytes).
inline bool fixtureUnlikeTables(TextEncoding encoding, const QByteArray &bytes)
{
    return encoding == TextEncoding::EucJp && (bytes.contains('\x8F') || runningUnderWine());
}
#endif

// encodeText()'s empty answer, as the rows that need it skip on Windows.
inline constexpr char NotEncodableHere[] =
    "this system's code page lacks some of the row's characters (Wine: no GB18030, 54936, and no JIS X 0212 "
    "in 20932; Windows: no Big5-HKSCS page)";

// Marks a file read-only as its owner would: Windows' attribute (attrib +r),
// or no write permission for anyone (chmod a-w). False where that failed.
inline bool setReadOnly(const QString &path, bool readOnly)
{
#ifdef Q_OS_WIN
    const auto *name = reinterpret_cast<const wchar_t *>(path.utf16());
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES
        && SetFileAttributesW(
            name, readOnly ? attributes | FILE_ATTRIBUTE_READONLY : attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
#else
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &st) == 0
        && ::chmod(name.constData(), readOnly ? st.st_mode & ~mode_t(0222) : st.st_mode | S_IWUSR) == 0;
#endif
}

inline bool isReadOnly(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
#else
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 0222) == 0;
#endif
}

#ifdef Q_OS_WIN
// A drive letter this system does not have, as "Q:".
inline QString missingDrive()
{
    const DWORD drives = GetLogicalDrives();
    for (const char letter : { 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'J', 'K', 'L', 'M', 'N', 'O', 'P' }) {
        if (!(drives & (1u << (letter - 'A'))))
            return QString(QLatin1Char(letter)) + u':';
    }
    return QString();
}

// Another program holding a file open (tests/helpers/holdfile.cpp, built
// beside the tests), for as long as this object lives. mode: share-none,
// no-delete or lock.
class FileHolder
{
public:
    FileHolder(const QString &mode, const QString &path)
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/holdfile.exe"),
            { mode, QDir::toNativeSeparators(path) });
        m_holding = m_process.waitForReadyRead(20000) && m_process.readAll().startsWith("ready");
    }
    ~FileHolder()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool isHolding() const { return m_holding; }

private:
    QProcess m_process;
    bool m_holding = false;
};
#endif
