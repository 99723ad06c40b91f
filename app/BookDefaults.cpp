/*
 * Derives a book's title and cover from where its inputs lie. forInputs() joins the two: both rest
 * on the inputs' common folder, and without one the title falls back to the output's name and the
 * cover stays empty. The functions keep no state between calls, but coverIn() reads the folder
 * anew each time.
 */
#include "BookDefaults.h"

#include "PathRules.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString BookDefaults::title(const QStringList &inputs, const QString &outputPath)
{
    const QString folder = commonFolder(inputs);
    if (!folder.isEmpty())
        return QFileInfo(folder).fileName();
    // Only the last suffix goes: "a.b.epub" gives "a.b".
    return QFileInfo(QDir::fromNativeSeparators(outputPath)).completeBaseName();
}

QString BookDefaults::coverIn(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    static const QStringList candidates = {u"cover.jpg"_s, u"cover.jpeg"_s, u"cover.png"_s,
                                           u"封面.jpg"_s,   u"封面.jpeg"_s,   u"封面.png"_s};
    // Starts one past the last rank, so the first match is taken. With 封面.png (rank 5) and
    // Cover.JPG (rank 0) in the folder, best ends at 0 whichever is listed first, which is why the
    // listing needs no sorting. Of two names that differ only in case, the one listed first stays.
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
    book.coverPath = coverIn(commonFolder(inputs));
    return book;
}
