#include "EpubWriter.h"

#include "BookRules.h"
#include "EpubWriterPrivate.h"
#include "XmlText.h"

#include <QUuid>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A line longer than this (in bytes) goes onto the page in pieces: a
// file of one huge line must not be held whole. Longer than any title, so
// its first line cannot be one.
constexpr qsizetype LongLine = 64 * 1024;

// Where the last whole UTF-8 character of bytes ends.
qsizetype wholeCharacters(QByteArrayView bytes)
{
    qsizetype lead = bytes.size();
    while (lead > 0 && bytes.size() - lead < 4 && (quint8(bytes[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return bytes.size();
    const quint8 b = quint8(bytes[lead - 1]);
    const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return lead - 1 + length <= bytes.size() ? bytes.size() : lead - 1;
}

// Where the line starting utf8 ends (at LF or CR), or its size; by memchr,
// as this runs over every byte of the book.
qsizetype lineEnd(QByteArrayView utf8)
{
    const std::size_t size = std::size_t(utf8.size());
    const void *lf = std::memchr(utf8.data(), '\n', size);
    const std::size_t upTo = lf ? std::size_t(static_cast<const char *>(lf) - utf8.data()) : size;
    const void *cr = std::memchr(utf8.data(), '\r', upTo);
    return qsizetype(cr ? std::size_t(static_cast<const char *>(cr) - utf8.data()) : upTo);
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
    d->apply({ Private::Event::Volume, name, {} });
}

void EpubWriter::endVolume()
{
    d->apply({ Private::Event::EndVolume, {}, {} });
}

void EpubWriter::beginChapter(const QString &title)
{
    d->apply({ Private::Event::Chapter, title, {} });
}

void EpubWriter::addText(QByteArrayView utf8)
{
    if (d->started) {
        d->chapterText(utf8);
        return;
    }
    d->apply({ Private::Event::Text, {}, utf8.toByteArray() });
}

void EpubWriter::endChapter()
{
    d->apply({ Private::Event::EndChapter, {}, {} });
}

bool EpubWriter::finish()
{
    d->start();
    if (d->inVolume)
        d->apply({ Private::Event::EndVolume, {}, {} });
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
        line.resize(0);
        lineOpen = afterCr = false;
        ++chapters;
        break;
    case Event::Text:
        chapterText(e.text);
        break;
    case Event::EndChapter:
        closeChapter();
        break;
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
    while (!utf8.isEmpty()) {
        if (afterCr && utf8.front() == '\n')
            utf8 = utf8.sliced(1);
        afterCr = false;
        const qsizetype end = lineEnd(utf8);
        if (end == utf8.size()) {
            line.append(utf8);
            if (line.size() > LongLine)
                lineTooLong();
            return;
        }
        afterCr = utf8[end] == '\r';
        if (line.isEmpty()) {
            lineComplete(utf8.first(end));
        } else {
            line.append(utf8.first(end));
            lineComplete(line);
            line.resize(0);
        }
        utf8 = utf8.sliced(end + 1);
    }
}

void EpubWriter::Private::lineComplete(QByteArrayView whole)
{
    const QByteArrayView text = xmlCleanedUtf8(whole, scratch, &dropped);
    if (lineOpen) {
        paragraphText(text);
        endParagraph();
        lineOpen = false;
        return;
    }
    const QByteArrayView p = withoutLeadingSpaces(text);
    if (p.isEmpty())
        return;
    if (!titled && titleChapter(QString::fromUtf8(p)))
        return;
    paragraph(p);
}

// The line so far onto the page, but a character cut in two.
void EpubWriter::Private::lineTooLong()
{
    const qsizetype cut = wholeCharacters(line);
    const QByteArrayView text = xmlCleanedUtf8(QByteArrayView(line).first(cut), scratch, &dropped);
    const QByteArrayView p = lineOpen ? text : withoutLeadingSpaces(text);
    if (!p.isEmpty()) {
        if (!titled)
            titleChapter(QStringView());
        if (!lineOpen)
            beginParagraph();
        lineOpen = true;
        paragraphText(p);
    }
    line.remove(0, cut);
}

// The first page, with the title its first line gives; whether that line
// is the title.
bool EpubWriter::Private::titleChapter(QStringView firstLine)
{
    const ChapterStart s = chapterStart(clean(nameTitle), firstLine);
    titled = true;
    const QString id = u"c%1"_s.arg(chapters, 4, 10, QLatin1Char('0'));
    const QString href = u"text/"_s + id + u".xhtml"_s;
    TocEntry entry { s.title, href, {} };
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
    if (!line.isEmpty() || lineOpen) {
        lineComplete(line);
        line.resize(0);
    }
    if (!titled)
        titleChapter(QStringView());
    closePage();
}
