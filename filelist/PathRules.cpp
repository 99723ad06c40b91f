/*
 * Splits paths into names and extensions, filters dropped files by them, and finds the folder that
 * a set of files shares. The name and extension rules both rest on nameStart(), so they agree on
 * where the name begins. A drop is judged in native separators, while folders are compared part by
 * part with forward slashes.
 */
#include "PathRules.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool isPathDelimiter(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/' || c == u':';
#else
    return c == u'/';
#endif
}

qsizetype nameStart(const QString &path)
{
    for (qsizetype i = path.size(); i > 0; --i) {
        if (isPathDelimiter(path.at(i - 1)))
            return i;
    }
    return 0;
}

} // namespace

QString fileNamePart(const QString &path)
{
    return path.mid(nameStart(path));
}

QString fileExtension(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count: in "a.b/c" the dot is at 1 and the name starts at 4.
    // Without a dot, -1 is below every start.
    return dot >= nameStart(path) ? path.mid(dot) : QString();
}

bool isDroppableTextFile(const QString &path)
{
    return fileExtension(path) == u".txt"_s;
}

QString droppedTextFile(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    QString path = url.toLocalFile();
    // A folder may arrive as ".../name/"; its name is what the rule looks at.
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    path = QDir::toNativeSeparators(path);
    return isDroppableTextFile(path) ? path : QString();
}

QString commonFolder(const QStringList &paths)
{
    // Windows does not tell 小说 from 小說's case twin: neither may the folders.
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity cs = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity cs = Qt::CaseSensitive;
#endif
    QStringList common;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // absolutePath() drops the file name, leaving folders only.
        const QStringList parts = QFileInfo(QDir::fromNativeSeparators(paths.at(i))).absolutePath().split(u'/');
        if (i == 0) {
            common = parts;
            continue;
        }
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common.at(same).compare(parts.at(same), cs) == 0)
            ++same;
        // The shared prefix can only shrink from file to file.
        common.resize(same);
    }
    // "/" splits into two empty parts, "C:/" into "C:" and one empty part.
    while (!common.isEmpty() && common.constLast().isEmpty())
        common.removeLast();
    // A lone part is a drive; "/书" gives an empty part and "书", so it passes.
    if (common.size() < 2)
        return QString();
    return common.join(u'/');
}

QString proposedOutputName(const QStringList &paths, const QString &suffix)
{
    const QString folder = commonFolder(paths);
    return folder.isEmpty() ? QString() : QFileInfo(folder).fileName() + suffix;
}
