#include "BookDefaults.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QStringList folderParts(const QString &input)
{
    const QString folder = QFileInfo(QDir::fromNativeSeparators(input)).absolutePath();
    // "/a/b" gives "", "a", "b"; "C:/a" gives "C:", "a".
    return folder.split(u'/');
}

} // namespace

QString BookDefaults::chapterFolder(const QStringList &inputs)
{
    if (inputs.isEmpty())
        return {};
    QStringList common = folderParts(inputs.constFirst());
    for (const QString &input : inputs) {
        const QStringList parts = folderParts(input);
        qsizetype same = 0;
        while (same < common.size() && same < parts.size() && common.at(same) == parts.at(same))
            ++same;
        common.resize(same);
    }
    // Only the root's part ("" or "C:") left, or a network share's root.
    const QString folder = common.join(u'/');
    if (common.size() <= 1 || QDir(folder).isRoot())
        return {};
    return folder;
}

QString BookDefaults::title(const QStringList &inputs, const QString &outputPath)
{
    const QString folder = chapterFolder(inputs);
    if (!folder.isEmpty())
        return QFileInfo(folder).fileName();
    return QFileInfo(QDir::fromNativeSeparators(outputPath)).completeBaseName();
}

QString BookDefaults::coverIn(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    static const QStringList candidates = {u"cover.jpg"_s, u"cover.jpeg"_s, u"cover.png"_s,
                                           u"封面.jpg"_s,   u"封面.jpeg"_s,   u"封面.png"_s};
    qsizetype best = candidates.size();
    QString found;
    const QDir dir(folder);
    for (const QFileInfo &entry : dir.entryInfoList(QDir::Files, QDir::NoSort)) {
        const qsizetype rank = candidates.indexOf(entry.fileName().toLower());
        if (rank >= 0 && rank < best) {
            best = rank;
            found = entry.absoluteFilePath();
        }
    }
    return found;
}

BookInfo BookDefaults::forInputs(const QStringList &inputs, const QString &outputPath, const QString &author)
{
    BookInfo book;
    book.title = title(inputs, outputPath);
    book.author = author;
    book.coverPath = coverIn(chapterFolder(inputs));
    return book;
}
