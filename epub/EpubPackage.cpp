/*
 * Writes the fixed parts of the EPUB: the container, the stylesheet, both tables of contents and
 * the package document. Each XML part is built whole in memory by writeXmlEntry and then stored as
 * one zip entry. The navigation files walk the toc tree and the package lists the manifest and
 * spine, all gathered while the pages are written, so EpubWriter::finish calls these three last.
 * They also share metadata, whose language must be settled by then. startXhtml and tocHeading
 * serve the XHTML side, and startXhtml opens the book's pages too.
 */
#include "EpubWriterPrivate.h"

using namespace Qt::StringLiterals;

namespace {

// An ol without items is not valid in a navigation document, so call this with a non-empty list;
// both callers test first. Children go inside their parent's li, after its link, which makes a
// volume's chapters a nested list.
void navList(QXmlStreamWriter &x, const QList<TocEntry> &entries)
{
    x.writeStartElement(u"ol"_s);
    for (const TocEntry &e : entries) {
        x.writeStartElement(u"li"_s);
        x.writeStartElement(u"a"_s);
        x.writeAttribute(u"href"_s, e.href);
        x.writeCharacters(e.title);
        x.writeEndElement();
        if (!e.children.isEmpty())
            navList(x, e.children);
        x.writeEndElement();
    }
    x.writeEndElement();
}

// order is one counter shared through the recursion, so numbers follow reading order: a volume
// with two chapters takes 1, 2 and 3, and the next volume 4. It is raised before use and must
// start at 0 to number from 1.
void navPoints(QXmlStreamWriter &x, const QList<TocEntry> &entries, int *order)
{
    for (const TocEntry &e : entries) {
        ++*order;
        x.writeStartElement(u"navPoint"_s);
        // The letter is needed: an XML id may not begin with a digit.
        x.writeAttribute(u"id"_s, u"p"_s + QString::number(*order));
        x.writeAttribute(u"playOrder"_s, QString::number(*order));
        x.writeStartElement(u"navLabel"_s);
        x.writeTextElement(u"text"_s, e.title);
        x.writeEndElement();
        x.writeEmptyElement(u"content"_s);
        x.writeAttribute(u"src"_s, e.href);
        navPoints(x, e.children, order);
        x.writeEndElement();
    }
}

// Levels in the tree: 0 for an empty list, 1 for chapters alone, 2 when a volume has chapters
// under it.
int depth(const QList<TocEntry> &entries)
{
    int most = 0;
    for (const TocEntry &e : entries)
        most = std::max(most, 1 + depth(e.children));
    return most;
}

} // namespace

// Leaves html and body open for the caller to fill; writeEndDocument closes them. Call it right
// after writeStartDocument, as the doctype must come before the root element.
void startXhtml(QXmlStreamWriter &x, const QString &language, const QString &title, bool styled)
{
    x.writeDTD(u"<!DOCTYPE html>"_s);
    x.writeStartElement(u"html"_s);
    x.writeAttribute(u"xmlns"_s, u"http://www.w3.org/1999/xhtml"_s);
    x.writeAttribute(u"xmlns:epub"_s, u"http://www.idpf.org/2007/ops"_s);
    x.writeAttribute(u"lang"_s, language);
    x.writeAttribute(u"xml:lang"_s, language);
    x.writeStartElement(u"head"_s);
    x.writeTextElement(u"title"_s, title);
    if (styled) {
        x.writeEmptyElement(u"link"_s);
        x.writeAttribute(u"rel"_s, u"stylesheet"_s);
        x.writeAttribute(u"type"_s, u"text/css"_s);
        // Relative to the pages in text/; nav.xhtml lies beside the stylesheet and asks for none.
        x.writeAttribute(u"href"_s, u"../style.css"_s);
    }
    x.writeEndElement(); // head
    x.writeStartElement(u"body"_s);
}

QString tocHeading(const QString &language)
{
    return language.startsWith(u"zh-TW"_s) || language.startsWith(u"zh-HK"_s) || language.startsWith(u"zh-Hant"_s)
        ? u"目錄"_s
        : u"目录"_s;
}

void EpubWriter::Private::writeEntry(const char *name, const QByteArray &bytes)
{
    zip.beginEntry(name);
    zip.write(bytes);
    zip.endEntry();
}

// Runs body on a writer over a buffer, and opens the zip entry once the document is complete.
// writeEndDocument closes whatever elements body left open, which the functions below rely on.
void EpubWriter::Private::writeXmlEntry(const char *name, const std::function<void(QXmlStreamWriter &)> &body)
{
    QByteArray bytes;
    QXmlStreamWriter x(&bytes);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    body(x);
    x.writeEndDocument();
    writeEntry(name, bytes);
}

void EpubWriter::Private::writeContainer()
{
    writeXmlEntry("META-INF/container.xml", [&](QXmlStreamWriter &x) {
        x.writeStartElement(u"container"_s);
        x.writeAttribute(u"version"_s, u"1.0"_s);
        x.writeAttribute(u"xmlns"_s, u"urn:oasis:names:tc:opendocument:xmlns:container"_s);
        x.writeStartElement(u"rootfiles"_s);
        x.writeEmptyElement(u"rootfile"_s);
        x.writeAttribute(u"full-path"_s, u"OEBPS/content.opf"_s);
        x.writeAttribute(u"media-type"_s, u"application/oebps-package+xml"_s);
    });
}

// The indent only: fonts, colours and margins are the reader's.
void EpubWriter::Private::writeStylesheet()
{
    writeEntry("OEBPS/style.css",
        "p { text-indent: 2em; }\n"
        "h1, h2 { text-align: center; }\n"
        "h1.volume { margin-top: 30%; }\n"
        "div.cover { text-align: center; }\n"
        "div.cover img { max-width: 100%; max-height: 100%; }\n");
}

void EpubWriter::Private::writeNav()
{
    writeXmlEntry("OEBPS/nav.xhtml", [&](QXmlStreamWriter &x) {
        startXhtml(x, metadata.language, tocHeading(metadata.language), false);
        x.writeStartElement(u"nav"_s);
        x.writeAttribute(u"epub:type"_s, u"toc"_s);
        x.writeAttribute(u"id"_s, u"toc"_s);
        x.writeTextElement(u"h1"_s, tocHeading(metadata.language));
        if (!toc.isEmpty())
            navList(x, toc);
    });
}

void EpubWriter::Private::writeNcx()
{
    writeXmlEntry("OEBPS/toc.ncx", [&](QXmlStreamWriter &x) {
        x.writeStartElement(u"ncx"_s);
        x.writeAttribute(u"xmlns"_s, u"http://www.daisy.org/z3986/2005/ncx/"_s);
        x.writeAttribute(u"version"_s, u"2005-1"_s);
        x.writeAttribute(u"xml:lang"_s, metadata.language);
        x.writeStartElement(u"head"_s);
        // The uid repeats the package's identifier, which ties the two files together. An empty
        // toc has depth 0 and is given as 1.
        const std::pair<QString, QString> meta[]
            = { { u"dtb:uid"_s, metadata.identifier }, { u"dtb:depth"_s, QString::number(std::max(1, depth(toc))) },
                  { u"dtb:totalPageCount"_s, u"0"_s }, { u"dtb:maxPageNumber"_s, u"0"_s } };
        for (const auto &[name, content] : meta) {
            x.writeEmptyElement(u"meta"_s);
            x.writeAttribute(u"name"_s, name);
            x.writeAttribute(u"content"_s, content);
        }
        x.writeEndElement();
        x.writeStartElement(u"docTitle"_s);
        x.writeTextElement(u"text"_s, metadata.title);
        x.writeEndElement();
        x.writeStartElement(u"navMap"_s);
        int order = 0;
        navPoints(x, toc, &order);
    });
}

void EpubWriter::Private::writePackage()
{
    writeXmlEntry("OEBPS/content.opf", [&](QXmlStreamWriter &x) {
        x.writeStartElement(u"package"_s);
        x.writeAttribute(u"xmlns"_s, u"http://www.idpf.org/2007/opf"_s);
        x.writeAttribute(u"version"_s, u"3.0"_s);
        // Names the id of the dc:identifier element below; the two must stay the same.
        x.writeAttribute(u"unique-identifier"_s, u"book-id"_s);
        x.writeAttribute(u"xml:lang"_s, metadata.language);

        x.writeStartElement(u"metadata"_s);
        x.writeAttribute(u"xmlns:dc"_s, u"http://purl.org/dc/elements/1.1/"_s);
        x.writeStartElement(u"dc:identifier"_s);
        x.writeAttribute(u"id"_s, u"book-id"_s);
        x.writeCharacters(metadata.identifier);
        x.writeEndElement();
        x.writeTextElement(u"dc:title"_s, metadata.title);
        const QString author = metadata.author.trimmed();
        if (!author.isEmpty())
            x.writeTextElement(u"dc:creator"_s, author);
        x.writeTextElement(u"dc:language"_s, metadata.language);
        x.writeStartElement(u"meta"_s);
        x.writeAttribute(u"property"_s, u"dcterms:modified"_s);
        // toUTC makes the text end in Z, and ISODate leaves out milliseconds, the form EPUB 3 asks
        // of this property.
        x.writeCharacters(metadata.modified.toUTC().toString(Qt::ISODate));
        x.writeEndElement();
        if (coverType) {
            // For EPUB 2 readers (and Kindle's conversion), which know no cover-image.
            x.writeEmptyElement(u"meta"_s);
            x.writeAttribute(u"name"_s, u"cover"_s);
            // The manifest id that coverPage gives the image, not its path.
            x.writeAttribute(u"content"_s, u"cover-image"_s);
        }
        x.writeEndElement(); // metadata

        x.writeStartElement(u"manifest"_s);
        // These three are not in manifest, which openPage and coverPage fill, so they are put
        // before it here.
        QList<ManifestItem> items = { { u"nav"_s, u"nav.xhtml"_s, "application/xhtml+xml", "nav" },
            { u"ncx"_s, u"toc.ncx"_s, "application/x-dtbncx+xml", nullptr },
            { u"css"_s, u"style.css"_s, "text/css", nullptr } };
        for (const QList<ManifestItem> &list : { items, manifest }) {
            for (const ManifestItem &item : list) {
                x.writeEmptyElement(u"item"_s);
                x.writeAttribute(u"id"_s, item.id);
                x.writeAttribute(u"href"_s, item.href);
                x.writeAttribute(u"media-type"_s, QLatin1String(item.mediaType));
                if (item.properties)
                    x.writeAttribute(u"properties"_s, QLatin1String(item.properties));
            }
        }
        x.writeEndElement();

        x.writeStartElement(u"spine"_s);
        // The id of toc.ncx in the manifest, by which EPUB 2 readers find the contents.
        x.writeAttribute(u"toc"_s, u"ncx"_s);
        for (const QString &id : std::as_const(spine)) {
            x.writeEmptyElement(u"itemref"_s);
            x.writeAttribute(u"idref"_s, id);
        }
    });
}
