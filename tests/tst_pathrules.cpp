/*
 * Checks the rules that work on path text: the file name and extension of a path, whether a
 * dropped file is taken, and the name proposed for the merged output. Tables hold the cases, and
 * the platform decides which rows exist, because backslash, colon and letter case mean different
 * things on Windows and elsewhere. Drops are tested from URLs to native paths through a small
 * helper that keeps their order.
 */
#include "PathRules.h"

#include <QDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;

class TestPathRules : public QObject
{
    Q_OBJECT

private slots:
    void fileNamePart_data();
    void fileNamePart();
    void droppedTextFiles_takesOnlyLocalTxt();
    void proposedOutputName_data();
    void proposedOutputName();
#ifdef Q_OS_WIN
    void droppedTextFiles_takesUncPaths();
#endif
};

void TestPathRules::fileNamePart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("droppable");

    QTest::newRow("plain") << u"/home/u/a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    // The extension is reported as written, and the comparison with .txt minds the case, on
    // Windows too.
    QTest::newRow("upper case refused") << u"/home/u/b.TXT"_s << u"b.TXT"_s << u".TXT"_s << false;
    QTest::newRow("other extension") << u"/home/u/c.log"_s << u"c.log"_s << u".log"_s << false;
    QTest::newRow("last dot wins") << u"/home/u/notes.txt.bak"_s << u"notes.txt.bak"_s << u".bak"_s << false;
    QTest::newRow("no extension") << u"/home/u/readme"_s << u"readme"_s << QString() << false;
    // The extension is looked for in the file name, after the last delimiter. A search through the
    // whole path would find ".txt/readme".
    QTest::newRow("dot in folder only") << u"/home/u.txt/readme"_s << u"readme"_s << QString() << false;
    QTest::newRow("no delimiter") << u"x.txt"_s << u"x.txt"_s << u".txt"_s << true;
    QTest::newRow("chinese names") << u"/文档/第2章.txt"_s << u"第2章.txt"_s << u".txt"_s << true;
#ifdef Q_OS_WIN
    QTest::newRow("backslash") << u"C:\\d\\a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    // No slash follows the drive here, so the colon has to end the folder part by itself.
    QTest::newRow("drive only") << u"C:a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    QTest::newRow("drive root") << u"D:\\第1章.txt"_s << u"第1章.txt"_s << u".txt"_s << true;
    QTest::newRow("slash") << u"C:/d/a.txt"_s << u"a.txt"_s << u".txt"_s << true;
    QTest::newRow("mixed delimiters") << u"C:\\d/e\\f.txt"_s << u"f.txt"_s << u".txt"_s << true;
    QTest::newRow("UNC path") << u"\\\\server\\share\\文档\\b.txt"_s << u"b.txt"_s << u".txt"_s << true;
    // The split goes by delimiters alone: the last part counts as the file name even where it
    // stands in the place of a share.
    QTest::newRow("UNC share only") << u"\\\\server\\share.txt"_s << u"share.txt"_s << u".txt"_s << true;
    QTest::newRow("long path prefix") << u"\\\\?\\C:\\d\\c.txt"_s << u"c.txt"_s << u".txt"_s << true;
    QTest::newRow("dot in folder only") << u"C:\\d.txt\\readme"_s << u"readme"_s << QString() << false;
#else
    // Legal in file names here, so not delimiters.
    QTest::newRow("backslash is a name character") << u"/d/a\\b.txt"_s << u"a\\b.txt"_s << u".txt"_s << true;
    QTest::newRow("colon is a name character") << u"/d/c:x.txt"_s << u"c:x.txt"_s << u".txt"_s << true;
#endif
}

void TestPathRules::fileNamePart()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(bool, droppable);
    // The leading :: is needed, as the test slot of the same name hides the free function inside
    // the class.
    QCOMPARE(::fileNamePart(path), name);
    QCOMPARE(fileExtension(path), extension);
    QCOMPARE(isDroppableTextFile(path), droppable);
}

// A drop's paths in drop order, as the window takes them.
static QStringList droppedTextFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        // An empty path is the answer for a URL that is not taken; such URLs leave no gap in the
        // list.
        const QString path = droppedTextFile(url);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void TestPathRules::droppedTextFiles_takesOnlyLocalTxt()
{
    const QString base = QDir::tempPath();
    const QList<QUrl> urls = {
        QUrl::fromLocalFile(base + u"/a.txt"_s),
        QUrl::fromLocalFile(base + u"/b.TXT"_s),
        QUrl::fromLocalFile(base + u"/c.log"_s),
        QUrl(u"https://example.com/remote.txt"_s),
        QUrl(u"file:///tmp/folder.txt/"_s),
        QUrl::fromLocalFile(base + u"/第3章.txt"_s),
    };
    // Three of the six are left: b.TXT fails on its case, c.log on its extension, and the web
    // address is not local. The URL ending in a slash loses it and then ends in .txt, so it is
    // taken; the test creates none of these files.
    const QStringList expected = { QDir::toNativeSeparators(base + u"/a.txt"_s),
        QDir::toNativeSeparators(u"/tmp/folder.txt"_s), QDir::toNativeSeparators(base + u"/第3章.txt"_s) };
    QCOMPARE(droppedTextFiles(urls), expected);
}

#ifdef Q_OS_WIN
// A file on a network share arrives as file://server/share/...: it is a local
// file to Windows, named by its UNC path.
void TestPathRules::droppedTextFiles_takesUncPaths()
{
    const QList<QUrl> urls
        = { QUrl(u"file://server/share/a.txt"_s), QUrl(u"file://server/share/b.log"_s), QUrl(u"file:///C:/d/c.txt"_s) };
    // The host of the URL becomes the server of the UNC path. The parentheses round the list keep
    // the macro from reading its comma as the start of another argument.
    QCOMPARE(droppedTextFiles(urls), (QStringList { u"\\\\server\\share\\a.txt"_s, u"C:\\d\\c.txt"_s }));
}
#endif

void TestPathRules::proposedOutputName_data()
{
    QTest::addColumn<QStringList>("paths"); // under the file system's root, "/" or "C:\\"
    QTest::addColumn<QString>("proposed");
    QTest::newRow("one folder") << QStringList{u"小说/三体/第1章.txt"_s, u"小说/三体/第2章.txt"_s} << u"三体.txt"_s;
    // The files' own folders differ, so the proposal goes up to the deepest folder that holds
    // both.
    QTest::newRow("its subfolders") << QStringList{u"小说/三体/卷一/第1章.txt"_s, u"小说/三体/卷二/第1章.txt"_s}
                                    << u"三体.txt"_s;
    QTest::newRow("the folder and one below") << QStringList{u"三体/序.txt"_s, u"三体/卷一/第1章.txt"_s} << u"三体.txt"_s;
    // Folders are compared by whole names. A comparison by characters would stop at 书/三体, which is
    // no folder of either path.
    QTest::newRow("names alike, folders apart") << QStringList{u"书/三体一/a.txt"_s, u"书/三体二/a.txt"_s} << u"书.txt"_s;
    QTest::newRow("one file") << QStringList{u"三体/第1章.txt"_s} << u"三体.txt"_s;
    // The root has no name to offer, so the proposal is empty rather than a bare ".txt".
    QTest::newRow("only the root in common") << QStringList{u"三体/a.txt"_s, u"球状闪电/b.txt"_s} << QString();
    QTest::newRow("in the root") << QStringList{u"a.txt"_s, u"b.txt"_s} << QString();
    QTest::newRow("nothing listed") << QStringList() << QString();
#ifdef Q_OS_WIN
    // Both spellings mean one folder on Windows; the proposal takes Book from the first path, not
    // BOOK from the second.
    QTest::newRow("case ignored, the first one's spelling")
        << QStringList{u"Novels\\Book\\a.txt"_s, u"novels\\BOOK\\b.txt"_s} << u"Book.txt"_s;
#else
    QTest::newRow("case counts") << QStringList{u"Novels/Book/a.txt"_s, u"Novels/BOOK/b.txt"_s} << u"Novels.txt"_s;
#endif
}

// The save dialog's proposal: the list's common folder, named as a text file.
void TestPathRules::proposedOutputName()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, proposed);
    const QString root = QDir::toNativeSeparators(QDir::rootPath());
    // The rows leave the root out so that they suit every platform. On Windows the paths then mix
    // a native root with forward slashes in most rows, and both must count as delimiters.
    for (QString &path : paths)
        path.prepend(root);
    QCOMPARE(::proposedOutputName(paths, u".txt"_s), proposed);
}

QTEST_GUILESS_MAIN(TestPathRules)
#include "tst_pathrules.moc"
