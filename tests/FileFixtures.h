#pragma once

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

// One file of a kind under a folder, for the tables that look at files:
// empty, small ("12345"), sparse (5 GiB), chinese (a Chinese name, 6 bytes),
// gbk (GBK text past the detected prefix), missing, folder, device, fifo,
// held (open for writing elsewhere, 7 bytes), long (a path over 300
// characters, 4 bytes), and on POSIX socket and garbled (a name whose bytes
// are not UTF-8). What must stay open while it is looked at stays with it.
class FileFixture
{
public:
    FileFixture() = default;
    FileFixture(const FileFixture &) = delete;
    FileFixture &operator=(const FileFixture &) = delete;
    ~FileFixture()
    {
#ifdef Q_OS_UNIX
        if (m_socket >= 0)
            ::close(m_socket);
#endif
    }

    static constexpr qint64 SparseSize = qint64(5) << 30;
    static constexpr qint64 GbkSize = 100000 * 11 + 3; // 11 bytes a line, then 3

    // False when the file could not be made.
    bool make(const QString &dir, const QString &kind)
    {
        path = dir + u'/' + kind + QStringLiteral(".txt");
        if (kind == u"empty")
            return writeFile(path, {});
        if (kind == u"small")
            return writeFile(path, "12345");
        if (kind == u"sparse") {
            QFile f(path);
            return f.open(QIODevice::WriteOnly) && f.resize(SparseSize);
        }
        if (kind == u"chinese") {
            path = dir + QStringLiteral("/第一章 文本.txt");
            return writeFile(path, "\xe4\xb8\xad\xe6\x96\x87");
        }
        if (kind == u"gbk")
            return writeFile(path, QByteArray("\xD6\xD0\xCE\xC4 line\r\n").repeated(100000) + "\xB5\xDA\n");
        if (kind == u"missing")
            return true;
        if (kind == u"folder")
            return QDir(dir).mkdir(kind + QStringLiteral(".txt"));
        if (kind == u"device") {
            path = deviceName();
            return true;
        }
        if (kind == u"fifo") {
            path = makeNamedPipe(dir, kind + QStringLiteral(".txt"));
            return !path.isEmpty();
        }
        if (kind == u"held") {
            m_holder.setFileName(path);
            return m_holder.open(QIODevice::WriteOnly) && m_holder.write("written") == 7 && m_holder.flush();
        }
        if (kind == u"long") {
            QString folder = dir;
            while (folder.size() < 300)
                folder += QStringLiteral("/第一层文件夹的名字比较长一些");
            path = QDir::toNativeSeparators(folder + QStringLiteral("/长.txt"));
            return QDir().mkpath(folder) && path.size() > 300 && writeFile(path, "long");
        }
#ifdef Q_OS_UNIX
        if (kind == u"socket") {
            m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            const QByteArray native = QFile::encodeName(path);
            if (m_socket < 0 || size_t(native.size()) >= sizeof address.sun_path)
                return false;
            std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
            return ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        }
        if (kind == u"garbled") {
            // GBK bytes reach Qt as U+FFFD; a readable file bears that spelling.
            path = dir + u'/' + QFile::decodeName("\xC2\xD2\xC2\xEB.txt");
            return writeFile(path, "readable");
        }
#endif
        return false;
    }

    QString path;

private:
    QFile m_holder;
    int m_socket = -1;
};
