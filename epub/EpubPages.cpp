#include "EpubWriterPrivate.h"
#include "XmlText.h"

using namespace Qt::StringLiterals;

QString EpubWriter::Private::clean(QStringView text)
{
    return xmlCleaned(text, &dropped);
}

// Every page alike: XHTML in the book's language with the stylesheet.
void EpubWriter::Private::openPage(const QString &href, const QString &id, const QString &title)
{
    closePage();
    zip.beginEntry(QByteArray("OEBPS/" + href.toUtf8()).constData());
    pageWritten = 0;
    pageText.resize(0);
    pageBytes.resize(0);
    page = std::make_unique<QXmlStreamWriter>(&pageText);
    page->writeStartDocument(); // without an encoding, which is then UTF-8
    startXhtml(*page, metadata.language, title, true);
    manifest.append({ id, href, "application/xhtml+xml", nullptr });
    spine.append(id);
}

// The writer's markup so far after the bytes before it.
void EpubWriter::Private::takeMarkup()
{
    if (pageText.isEmpty())
        return;
    const qsizetype at = pageBytes.size();
    pageBytes.resize(at + encoder.requiredSpace(pageText.size()));
    char *end = encoder.appendToBuffer(pageBytes.data() + at, pageText);
    pageBytes.resize(end - pageBytes.constData());
    pageText.resize(0); // the writer goes on appending to it
}

void EpubWriter::Private::flushPage()
{
    takeMarkup();
    zip.write(pageBytes);
    pageWritten += pageBytes.size();
    pageBytes.resize(0);
}

void EpubWriter::Private::closePage()
{
    if (!page)
        return;
    page->writeEndDocument();
    page.reset();
    flushPage();
    zip.endEntry();
}

void EpubWriter::Private::paragraph(QByteArrayView utf8)
{
    beginParagraph();
    paragraphText(utf8);
    endParagraph();
}

// A page past its size ends before the next paragraph; its continuation has
// the chapter's title but no heading.
void EpubWriter::Private::beginParagraph()
{
    // A UTF-16 unit is at most 3 bytes of UTF-8: the exact size only near the end.
    if (pageWritten + pageBytes.size() + pageText.size() * 3 >= PageSize)
        takeMarkup();
    if (pageWritten + pageBytes.size() >= PageSize) {
        ++pageNumber;
        const QString id = chapterId + u'-' + QString::number(pageNumber);
        openPage(u"text/"_s + id + u".xhtml"_s, id, chapterTitle);
    }
    page->writeStartElement(u"p"_s);
}

void EpubWriter::Private::paragraphText(QByteArrayView utf8)
{
    page->writeCharacters(QString()); // ends the start tag
    takeMarkup();
    appendXmlEscaped(utf8, pageBytes);
}

void EpubWriter::Private::endParagraph()
{
    page->writeEndElement();
    if (pageBytes.size() >= 64 * 1024)
        flushPage();
}

void EpubWriter::Private::volumePage(const QString &name)
{
    closePage();
    ++volumes;
    const QString title = clean(name);
    const QString id = u"v%1"_s.arg(volumes, 3, 10, QLatin1Char('0'));
    const QString href = u"text/"_s + id + u".xhtml"_s;
    toc.append({ title, href, {} });
    openPage(href, id, title);
    page->writeStartElement(u"h1"_s);
    page->writeAttribute(u"class"_s, u"volume"_s);
    page->writeCharacters(title);
    page->writeEndElement();
    closePage();
}

void EpubWriter::Private::coverPage()
{
    const QString image = u"images/cover."_s + QLatin1String(coverSuffix);
    zip.beginEntry(QByteArray("OEBPS/" + image.toLatin1()).constData());
    zip.write(coverImage);
    zip.endEntry();
    coverImage.clear();
    manifest.append({ u"cover-image"_s, image, coverType, "cover-image" });

    const QString title = metadata.title;
    openPage(u"text/cover.xhtml"_s, u"cover"_s, title);
    page->writeStartElement(u"div"_s);
    page->writeAttribute(u"class"_s, u"cover"_s);
    page->writeEmptyElement(u"img"_s);
    page->writeAttribute(u"src"_s, u"../"_s + image);
    page->writeAttribute(u"alt"_s, title);
    page->writeEndElement();
    closePage();
}
