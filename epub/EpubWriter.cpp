#include "EpubWriter.h"

#include "BookRules.h"
#include "EpubWriterPrivate.h"
#include "XmlText.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

// A line longer than this goes onto the page in pieces: a file of one huge
// line must not be held whole. Longer than any title, so its first line
// cannot be one.
constexpr qsizetype LongLine = 64 * 1024;

// Where the last whole UTF-8 character of bytes ends.
qsizetype wholeCharacters(const QByteArray &bytes)
{
    qsizetype end = bytes.size();
    qsizetype back = 0;
    while (back < 4 && end - back > 0 && (quint8(bytes[end - back - 1]) & 0xC0) == 0x80)
        ++back;
    if (end - back == 0)
        return end;
    const quint8 lead = quint8(bytes[end - back - 1]);
    const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return length == back + 1 ? end : end - back - 1;
}

} // namespace

EpubWriter::EpubWriter(const EpubMetadata &metadata, ByteSink sink)
    : d(std::make_unique<Private>(std::move(sink)))
{
    d->metadata = metadata;
    // Whoever gives a title or an author refuses those XML cannot hold, with
    // a message of its own; what is dropped here is not the text's.
    qint64 notText = 0;
    d->metadata.title = xmlCleaned(metadata.title, &notText);
    d->metadata.author = xmlCleaned(metadata.author, &notText);
    if (d->metadata.identifier.isEmpty())
        d->metadata.identifier = u"urn:uuid:"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!d->metadata.modified.isValid())
        d->metadata.modified = QDateTime::currentDateTimeUtc();
    d->zip.setTime(d->metadata.modified);
}

EpubWriter::~EpubWriter() = default;

void EpubWriter::setCover(const QByteArray &image, const char *mediaType, const char *suffix)
{
    d->coverImage = image;
    d->coverType = mediaType;
    d->coverSuffix = suffix;
}

void EpubWriter::beginVolume(const QString &name)
{
    d->apply({Private::Event::Volume, name, {}});
}

void EpubWriter::endVolume()
{
    d->apply({Private::Event::EndVolume, {}, {}});
}

void EpubWriter::beginChapter(const QString &title)
{
    d->apply({Private::Event::Chapter, title, {}});
}

void EpubWriter::addText(QByteArrayView utf8)
{
    if (d->started) {
        d->chapterText(utf8);
        return;
    }
    d->apply({Private::Event::Text, {}, utf8.toByteArray()});
}

void EpubWriter::endChapter()
{
    d->apply({Private::Event::EndChapter, {}, {}});
}

bool EpubWriter::finish()
{
    d->start();
    if (d->inVolume)
        d->apply({Private::Event::EndVolume, {}, {}});
    d->writeNav();
    d->writeNcx();
    d->writePackage();
    return d->zip.close();
}

bool EpubWriter::ok() const
{
    return d->zip.ok();
}

qint64 EpubWriter::droppedCharacters() const
{
    return d->dropped;
}

qint64 EpubWriter::bytesWritten() const
{
    return d->zip.bytesWritten();
}

QString EpubWriter::language() const
{
    return d->started ? d->metadata.language : QString();
}

// Until the language is known nothing can be written (every page names it):
// what comes is held, and its text counted, until enough is seen.
void EpubWriter::Private::apply(const Event &e)
{
    if (!started && metadata.language.isEmpty()) {
        if (e.type == Event::Text) {
            tally.add(QString::fromUtf8(e.text));
            heldBytes += e.text.size();
        }
        held.push_back(e);
        if (!tally.certain() && heldBytes < HoldBack)
            return;
    } else if (!started) {
        held.push_back(e);
    }
    if (!started) {
        start();
        return;
    }
    switch (e.type) {
    case Event::Volume:
        inVolume = true;
        volumePage(e.name);
        break;
    case Event::EndVolume:
        inVolume = false;
        break;
    case Event::Chapter:
        nameTitle = e.name;
        titled = false;
        line.clear();
        lineOpen = afterCr = false;
        ++chapters;
        break;
    case Event::Text: chapterText(e.text); break;
    case Event::EndChapter: closeChapter(); break;
    }
}

// The book's first entries, then whatever was held back.
void EpubWriter::Private::start()
{
    if (started)
        return;
    if (metadata.language.isEmpty())
        metadata.language = tally.language();
    started = true;
    zip.addStored("mimetype", "application/epub+zip");
    writeContainer();
    writeStylesheet();
    if (!coverImage.isEmpty())
        coverPage();
    std::vector<Event> events;
    events.swap(held);
    for (const Event &e : events)
        apply(e);
}

void EpubWriter::Private::chapterText(QByteArrayView utf8)
{
    qsizetype at = 0;
    while (at < utf8.size()) {
        if (afterCr && utf8[at] == '\n')
            ++at;
        afterCr = false;
        qsizetype end = at;
        while (end < utf8.size() && utf8[end] != '\n' && utf8[end] != '\r')
            ++end;
        line.append(utf8.data() + at, end - at);
        if (end == utf8.size()) {
            if (line.size() > LongLine)
                lineTooLong();
            return;
        }
        afterCr = utf8[end] == '\r';
        at = end + 1;
        lineComplete();
    }
}

void EpubWriter::Private::lineComplete()
{
    const QString text = clean(QString::fromUtf8(line));
    line.clear();
    if (lineOpen) {
        paragraphText(text);
        endParagraph();
        lineOpen = false;
        return;
    }
    const QStringView p = withoutLeadingSpaces(text);
    if (p.isEmpty())
        return;
    if (!titled && titleChapter(p))
        return;
    paragraph(p);
}

void EpubWriter::Private::lineTooLong()
{
    const qsizetype cut = wholeCharacters(line);
    const QString text = clean(QString::fromUtf8(line.constData(), cut));
    line.remove(0, cut);
    const QStringView p = lineOpen ? QStringView(text) : withoutLeadingSpaces(text);
    if (p.isEmpty())
        return;
    if (!titled)
        titleChapter(QStringView());
    if (!lineOpen)
        beginParagraph();
    lineOpen = true;
    paragraphText(p);
}

// The first page, with the title its first line gives; whether that line
// is the title.
bool EpubWriter::Private::titleChapter(QStringView firstLine)
{
    const ChapterStart s = chapterStart(clean(nameTitle), firstLine);
    titled = true;
    const QString id = u"c%1"_s.arg(chapters, 4, 10, QLatin1Char('0'));
    const QString href = u"text/"_s + id + u".xhtml"_s;
    TocEntry entry{s.title, href, {}};
    if (inVolume && !toc.isEmpty())
        toc.last().children.append(entry);
    else
        toc.append(entry);
    chapterId = id;
    chapterTitle = s.title;
    pageNumber = 1;
    openPage(href, id, s.title);
    page->writeTextElement(u"h2"_s, s.title);
    return s.firstLineIsTitle;
}

void EpubWriter::Private::closeChapter()
{
    if (!line.isEmpty() || lineOpen)
        lineComplete();
    if (!titled)
        titleChapter(QStringView());
    closePage();
}
