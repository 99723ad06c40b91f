// Writes the books that epubcheck validates (check_epubs.sh) into a folder:
// Chinese and Latin names, volumes and none, a cover (PNG, JPEG) and none, a
// huge chapter with a huge line, Simplified and Traditional text; and a book
// the merge makes of folders of GBK chapters, converted to Traditional.
#include "EpubWriter.h"
#include "MergeEngine.h"

#include "../ImageFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Chapters of one volume have to stand next to each other: writeBook opens a volume whenever the
// name differs from the chapter before, so a name that comes back later would open a second
// volume.
struct Chapter
{
    QString volume; // empty: top level
    QString name;
    QString text;
};

// A null coverFormat means no cover, and a format other than "PNG" is declared as JPEG. False
// comes back when the file can't be opened, or when finish() or the last flush fails.
bool writeBook(const QString &path, const EpubMetadata &m, const QList<Chapter> &chapters, const char *coverFormat)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The writer's output goes through this function into file, held by reference; file is
    // declared first and so outlives w. A short write counts as a failure.
    EpubWriter w(m, [&](const char *data, qint64 size) { return file.write(data, size) == size; });
    if (coverFormat) {
        const bool png = qstrcmp(coverFormat, "PNG") == 0;
        w.setCover(imageBytes(600, 800, coverFormat), png ? "image/png" : "image/jpeg", png ? "png" : "jpg");
    }
    QString volume;
    for (const Chapter &c : chapters) {
        // Volumes follow from changes of name. For none, 卷一, 卷一, 卷二, none: the second chapter
        // opens 卷一, the third changes nothing, the fourth closes it and opens 卷二, the fifth closes
        // that. A volume still open after the last chapter is left to finish().
        if (c.volume != volume) {
            if (!volume.isEmpty())
                w.endVolume();
            if (!c.volume.isEmpty())
                w.beginVolume(c.volume);
            volume = c.volume;
        }
        w.beginChapter(c.name);
        const QByteArray text = c.text.toUtf8();
        // The text goes in by pieces of 10,000 bytes, wherever that falls, so a character of three
        // bytes may be split between two calls. 25,000 bytes make pieces of 10,000, 10,000 and
        // 5,000; an empty text makes no call.
        for (qsizetype at = 0; at < text.size(); at += 10'000)
            w.addText(QByteArrayView(text).sliced(at, std::min<qsizetype>(10'000, text.size() - at)));
        w.endChapter();
    }
    // The flush comes after finish() and counts too: QFile buffers, so a full disk may show only
    // here.
    return w.finish() && file.flush();
}

// The line needs a %1, which takes the number of its round, from 0 to times - 1. Each paragraph
// starts with two ideographic spaces and ends in a line feed.
QString repeated(const QString &line, int times)
{
    QString text;
    for (int i = 0; i < times; ++i)
        text += u"\u3000\u3000"_s + line.arg(i) + u'\n';
    return text;
}

// 雨夜归人/序章.txt, 雨夜归人/卷一/0001.txt… in GBK, as the merge reads them.
bool mergeBook(const QDir &out)
{
    QDir source(out.filePath(u"source/雨夜归人"_s));
    const QStringList names
        = { u"序章.txt"_s, u"卷一 江湖/0001.txt"_s, u"卷一 江湖/0002.txt"_s, u"卷二 归途/第3章.txt"_s, u"后记.txt"_s };
    // Paired with names by position; both lists have five items.
    const QStringList texts = { u"序章\r\n\u3000\u3000那一夜，雨下得很大，软件和内存都坏了。\r\n"_s,
        u"第一章 风雨\r\n他们说这是真的。\r\n"_s, u"第二章 江湖\r\n"_s + repeated(u"第%1段。"_s, 30), u"天亮了。\r\n"_s,
        u"完。"_s };
    QStringList inputs;
    QStringEncoder gbk("GBK");
    for (qsizetype i = 0; i < names.size(); ++i) {
        inputs.append(source.filePath(names[i]));
        QFile file(inputs.last());
        // The order matters: the folder has to exist before the file is opened. A name without a
        // folder gives the path ".", so the first one creates the source folder itself.
        if (!source.mkpath(QFileInfo(names[i]).path()) || !file.open(QIODevice::WriteOnly)
            || file.write(gbk.encode(texts[i])) < 0)
            return false;
    }
    const QString cover = source.filePath(u"封面.jpg"_s);
    QFile coverFile(cover);
    if (!coverFile.open(QIODevice::WriteOnly) || coverFile.write(imageBytes(400, 600, "JPEG")) < 0)
        return false;
    // Closed before the merge, which gets the cover by its path: buffered bytes would not be in
    // the file yet. The chapters' files close at the end of their round.
    coverFile.close();
    MergeOptions options;
    options.format = OutputFormat::Epub;
    options.chinese = ChineseConversion::ToTaiwan;
    options.book = { u"雨夜歸人"_s, u"江南"_s, cover, {} };
    // Too short to be told apart from other encodings: chosen, as a user would in the list.
    options.chosenEncodings = QList<TextEncoding>(inputs.size(), TextEncoding::Gb18030);
    const MergeResult result = mergeFiles(inputs, out.filePath(u"简繁.epub"_s), {}, options);
    if (!result.ok())
        std::fprintf(stderr, "the merge failed (%d)\n", int(result.problem));
    // The sources are removed only after a merge that succeeded; a failed one leaves them to be
    // looked at. A failed removal fails the book as well.
    return result.ok() && QDir(out.filePath(u"source"_s)).removeRecursively();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: samplebooks OUTDIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Joined with &=, which does not stop at the first failure: the remaining books are still
    // written, and one failure is enough for status 1.
    bool ok = true;

    EpubMetadata novel { u"雨夜归人"_s, u"江南"_s, {}, {}, {} };
    // The texts carry what XML is strict about: markup characters, an ampersand, and U+0001 and
    // U+FFFE, which XML 1.0 does not allow even when escaped.
    ok &= writeBook(out.filePath(u"雨夜归人.epub"_s), novel,
        { { {}, u"序章"_s, u"序章\n\u3000\u3000那一夜，雨下得很大。<他们> & “我们”\n"_s },
            { u"卷一 江湖"_s, u"第1章 出发"_s, u"第1章 出发\n\n他们说这是真的。\n"_s },
            { u"卷一 江湖"_s, u"0002"_s, u"第二章 归途\n天亮了。\u0001\uFFFE\n"_s },
            { u"卷二"_s, u"第3章"_s, repeated(u"第%1段，风雨交加。"_s, 50) }, { {}, u"后记"_s, u"完。"_s } },
        "PNG");

    EpubMetadata latin { u"Night Rain & Other Stories"_s, {}, u"en"_s, {}, {} };
    ok &= writeBook(out.filePath(u"night-rain.epub"_s), latin,
        { { {}, u"Chapter 1"_s, u"Chapter 1\nIt was raining <hard>.\n"_s },
            { {}, u"Chapter 2 - Home"_s, u"Home at last.\r\nThe end.\r\n"_s } },
        nullptr);

    QString hugeLine;
    // The phrase is 11 UTF-16 units, its last character being a surrogate pair, so the loop ends
    // after 36,364 rounds at 400,004 units. In UTF-8 that is 1,127,284 bytes without a line break,
    // which writeBook hands over in 113 pieces.
    while (hugeLine.size() < 400'000)
        hugeLine += u"一行很长很长的文字𠀀"_s;
    ok &= writeBook(out.filePath(u"huge.epub"_s), novel,
        { { {}, u"0001"_s, u"第一章 长夜\n"_s + repeated(u"第%1段：夜雨敲窗，灯下读书，不知东方之既白。"_s, 60'000) },
            { {}, u"0002"_s, hugeLine } },
        nullptr);

    EpubMetadata traditional { u"雨夜歸人"_s, u"江南"_s, {}, {}, {} };
    ok &= writeBook(out.filePath(u"繁體.epub"_s), traditional,
        { { u"卷一"_s, u"第一章"_s, repeated(u"他們說這個時候還沒有來，我們就走吧。第%1回。"_s, 40) },
            { u"卷二"_s, u"第二章"_s, u"這是第二章。"_s } },
        "JPEG");
    ok &= mergeBook(out);
    return ok ? 0 : 1;
}
