// The EPUB writer: whatever the text, the chapters' names, the volumes and the
// book's title and author, the book is a zip whose every entry reads back with
// its checksum, whose XML parses, and whose pages hold exactly the paragraphs
// of the text (each non-empty line without its leading spaces, less what XML
// cannot hold, which is counted), in order, under the right title.
#include "BookRules.h"
#include "EpubWriter.h"
#include "FuzzSupport.h"
#include "XmlText.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <unzip.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// minizip's unzip reading from memory.
struct Memory
{
    QByteArray bytes;
    qint64 at = 0;
};

voidpf ZCALLBACK openMemory(voidpf opaque, const void *, int)
{
    return opaque;
}

uLong ZCALLBACK readMemory(voidpf opaque, voidpf, void *buf, uLong size)
{
    auto *m = static_cast<Memory *>(opaque);
    const qint64 n = std::min<qint64>(qint64(size), m->bytes.size() - m->at);
    std::memcpy(buf, m->bytes.constData() + m->at, size_t(std::max<qint64>(0, n)));
    m->at += std::max<qint64>(0, n);
    return uLong(std::max<qint64>(0, n));
}

ZPOS64_T ZCALLBACK tellMemory(voidpf opaque, voidpf)
{
    return ZPOS64_T(static_cast<Memory *>(opaque)->at);
}

long ZCALLBACK seekMemory(voidpf opaque, voidpf, ZPOS64_T offset, int origin)
{
    auto *m = static_cast<Memory *>(opaque);
    const qint64 base = origin == ZLIB_FILEFUNC_SEEK_SET ? 0
        : origin == ZLIB_FILEFUNC_SEEK_CUR               ? m->at
                                                         : m->bytes.size();
    const qint64 to = base + qint64(offset);
    if (to < 0 || to > m->bytes.size())
        return -1;
    m->at = to;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK errorMemory(voidpf, voidpf)
{
    return 0;
}

// Every entry by name, in order; aborts on a checksum or a read that fails.
QList<std::pair<QString, QByteArray>> entries(const QByteArray &zip)
{
    Memory memory { zip, 0 };
    zlib_filefunc64_def io { openMemory, readMemory, nullptr, tellMemory, seekMemory, closeMemory, errorMemory,
        &memory };
    unzFile unz = unzOpen2_64("", &io);
    FUZZ_CHECK(unz != nullptr);
    QList<std::pair<QString, QByteArray>> out;
    for (int r = unzGoToFirstFile(unz); r == UNZ_OK; r = unzGoToNextFile(unz)) {
        char name[256];
        unz_file_info64 info;
        FUZZ_CHECK(unzGetCurrentFileInfo64(unz, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK);
        FUZZ_CHECK(unzOpenCurrentFile(unz) == UNZ_OK);
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        FUZZ_CHECK(unzReadCurrentFile(unz, data.data(), unsigned(data.size())) == int(data.size()));
        FUZZ_CHECK(unzCloseCurrentFile(unz) == UNZ_OK);
        out.append({ QString::fromUtf8(name), data });
    }
    unzClose(unz);
    return out;
}

// The paragraphs of a page, and whether it parsed.
QStringList paragraphs(const QByteArray &xml)
{
    QXmlStreamReader x(xml);
    QStringList found;
    while (!x.atEnd()) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"p")
            found.append(x.readElementText());
    }
    FUZZ_CHECK(!x.hasError());
    return found;
}

struct Chapter
{
    QString name;
    QString text; // valid UTF-16, as the merge's decoded UTF-8 is
    int volume = -1;
};

// What the pages must hold: the rule, restated line by line.
QStringList expected(const Chapter &c, qint64 *dropped)
{
    const QString name = xmlCleaned(c.name, dropped);
    QStringList out;
    bool first = true;
    for (const QString &line : c.text.split(QLatin1Char('\n'))) {
        const QString p = withoutLeadingSpaces(xmlCleaned(line, dropped)).toString();
        if (p.isEmpty())
            continue;
        if (first && chapterStart(name, p).firstLineIsTitle) {
            first = false;
            continue;
        }
        first = false;
        out.append(p);
    }
    return out;
}

QString field(FuzzInput &in)
{
    return QString::fromUtf8(in.take(in.byte() % 32));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const unsigned flags = in.byte();
    const qsizetype piece = 1 + in.byte() * 4;
    EpubMetadata m;
    m.title = field(in);
    m.author = field(in);
    if (flags & 1)
        m.language = QStringLiteral("zh-TW");
    QList<Chapter> chapters;
    int volume = -1;
    while (!in.atEnd() && chapters.size() < 8) {
        const unsigned how = in.byte();
        if (how & 1)
            ++volume;
        else if (how & 2)
            volume = -1;
        Chapter c;
        c.volume = volume;
        c.name = field(in);
        c.text = QString::fromUtf8(in.take(in.byte() * 64));
        c.text.remove(QLatin1Char('\r')); // the model above splits at LF only; the unit tests have CR
        chapters.append(c);
    }

    QByteArray zip;
    EpubWriter w(m, [&](const char *bytes, qint64 n) {
        zip.append(bytes, n);
        return true;
    });
    int open = -1;
    for (const Chapter &c : chapters) {
        if (c.volume != open) {
            if (open >= 0)
                w.endVolume();
            if (c.volume >= 0)
                w.beginVolume(QString::number(c.volume));
            open = c.volume;
        }
        w.beginChapter(c.name);
        const QByteArray utf8 = c.text.toUtf8();
        for (qsizetype at = 0; at < utf8.size(); at += piece)
            w.addText(QByteArrayView(utf8).sliced(at, std::min(piece, utf8.size() - at)));
        w.endChapter();
    }
    FUZZ_CHECK(w.finish());

    const auto book = entries(zip);
    FUZZ_CHECK(!book.isEmpty() && book.first().first == u"mimetype"_s);
    QHash<QString, QStringList> chapterText; // by first page
    QString current;
    for (const auto &[name, bytes] : book) {
        if (!name.endsWith(u".xhtml"_s) && !name.endsWith(u".opf"_s) && !name.endsWith(u".ncx"_s)
            && !name.endsWith(u".xml"_s))
            continue;
        const QStringList ps = paragraphs(bytes); // parses, whatever it is
        if (!name.startsWith(u"OEBPS/text/c"_s))
            continue;
        const QString page = name.mid(11, 5); // "c0001" of "OEBPS/text/c0001-2.xhtml"
        chapterText[page] += ps;
    }
    qint64 dropped = 0;
    for (int i = 0; i < chapters.size(); ++i) {
        const QString page = u"c%1"_s.arg(i + 1, 4, 10, QLatin1Char('0'));
        FUZZ_CHECK(chapterText.value(page) == expected(chapters[i], &dropped));
    }
    FUZZ_CHECK(w.droppedCharacters() == dropped);
    return 0;
}
