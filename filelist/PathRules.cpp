#include "PathRules.h"

#include <QDir>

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
