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
    device.restart();
    page = std::make_unique<QXmlStreamWriter>(&device);
    page->writeStartDocument();
    page->writeDTD(u"<!DOCTYPE html>"_s);
    page->writeStartElement(u"html"_s);
    page->writeAttribute(u"xmlns"_s, u"http://www.w3.org/1999/xhtml"_s);
    page->writeAttribute(u"xmlns:epub"_s, u"http://www.idpf.org/2007/ops"_s);
    page->writeAttribute(u"lang"_s, metadata.language);
    page->writeAttribute(u"xml:lang"_s, metadata.language);
    page->writeStartElement(u"head"_s);
    page->writeTextElement(u"title"_s, title);
    page->writeEmptyElement(u"link"_s);
    page->writeAttribute(u"rel"_s, u"stylesheet"_s);
    page->writeAttribute(u"type"_s, u"text/css"_s);
    page->writeAttribute(u"href"_s, u"../style.css"_s);
    page->writeEndElement(); // head
    page->writeStartElement(u"body"_s);
    manifest.append({id, href, "application/xhtml+xml", nullptr});
    spine.append(id);
}

void EpubWriter::Private::closePage()
{
    if (!page)
        return;
    page->writeEndDocument();
    page.reset();
    zip.endEntry();
}

void EpubWriter::Private::paragraph(QStringView text)
{
    beginParagraph();
    paragraphText(text);
    endParagraph();
}

// A page past its size ends before the next paragraph; its continuation has
// the chapter's title but no heading.
void EpubWriter::Private::beginParagraph()
{
    if (device.written() >= PageSize) {
        ++pageNumber;
        const QString id = chapterId + u'-' + QString::number(pageNumber);
        openPage(u"text/"_s + id + u".xhtml"_s, id, chapterTitle);
    }
    page->writeStartElement(u"p"_s);
}

void EpubWriter::Private::paragraphText(QStringView text)
{
    page->writeCharacters(text.toString());
}

void EpubWriter::Private::endParagraph()
{
    page->writeEndElement();
}

void EpubWriter::Private::volumePage(const QString &name)
{
    closePage();
    ++volumes;
    const QString title = clean(name);
    const QString id = u"v%1"_s.arg(volumes, 3, 10, QLatin1Char('0'));
    const QString href = u"text/"_s + id + u".xhtml"_s;
    toc.append({title, href, {}});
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
    manifest.append({u"cover-image"_s, image, coverType, "cover-image"});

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
