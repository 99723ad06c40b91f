/*
 * Takes a finished book apart so that a test can compare it with plain values. readBook() puts the
 * zip in a temporary file and reads its entries into memory; pageFacts() reduces one XHTML page to
 * its languages, title, heading and paragraphs. navOutline() and ncxOutline() write the two kinds
 * of table of contents in the same one-line notation, so one expected string can serve both.
 * Nothing is thrown: failure shows in ok, in wellFormed or as a marker string.
 */
#pragma once

// Reading back the books the tests make: the zip through minizip's unzip
// half (which checks every entry's checksum), the pages and tables of
// contents with QXmlStreamReader.

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <unzip.h>

struct BookFiles
{
    bool ok = false; // a zip whose every entry read back with its checksum
    QStringList names; // in the archive's order
    QHash<QString, QByteArray> files;
    QHash<QString, int> methods; // 0 stored, 8 deflated
};

inline BookFiles readBook(const QByteArray &zip)
{
    BookFiles book;
    QTemporaryFile file;
    // The flush matters: minizip opens the file again by name and would miss bytes still in this
    // object's buffer.
    if (!file.open() || file.write(zip) != zip.size() || !file.flush())
        return book;
    unzFile unz = unzOpen64(QFile::encodeName(file.fileName()).constData());
    if (!unz)
        return book;
    bool ok = true;
    for (int r = unzGoToFirstFile(unz); r == UNZ_OK && ok; r = unzGoToNextFile(unz)) {
        char name[512];
        unz_file_info64 info;
        ok = unzGetCurrentFileInfo64(unz, &info, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK
            && unzOpenCurrentFile(unz) == UNZ_OK;
        QByteArray data(qsizetype(info.uncompressed_size), '\0');
        ok = ok && unzReadCurrentFile(unz, data.data(), unsigned(data.size())) == int(data.size());
        // Close stands before "&& ok" so that it runs even after a failed read. minizip compares
        // the checksum only once the entry is read to its end, hence the full-length read above.
        ok = unzCloseCurrentFile(unz) == UNZ_OK && ok; // UNZ_CRCERROR on a wrong checksum
        const QString n = QString::fromUtf8(name);
        book.names.append(n);
        // A repeated entry name stays twice in names, but here the later data replaces the
        // earlier.
        book.files.insert(n, data);
        book.methods.insert(n, int(info.compression_method));
    }
    unzClose(unz);
    book.ok = ok && !book.names.isEmpty();
    return book;
}

// What a page holds, as a reader shows it.
struct PageFacts
{
    bool wellFormed = false;
    QString lang;
    QString xmlLang;
    QString title;
    QString heading; // the h1 or h2
    QStringList paragraphs;
};

// Title, heading and paragraphs must hold text alone: readElementText() raises an error on a child
// element, which ends the loop and leaves wellFormed false. Of several headings the last one
// stays.
inline PageFacts pageFacts(const QByteArray &xhtml)
{
    PageFacts page;
    QXmlStreamReader x(xhtml);
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = x.name();
        if (name == u"html") {
            page.lang = x.attributes().value(QLatin1String("lang")).toString();
            // Looked up by namespace, since the plain "lang" above matches only the unprefixed
            // attribute.
            page.xmlLang = x.attributes()
                               .value(QLatin1String("http://www.w3.org/XML/1998/namespace"), QLatin1String("lang"))
                               .toString();
        } else if (name == u"title") {
            page.title = x.readElementText();
        } else if (name == u"h1" || name == u"h2") {
            page.heading = x.readElementText();
        } else if (name == u"p") {
            page.paragraphs.append(x.readElementText());
        }
    }
    page.wellFormed = !x.hasError();
    return page;
}

// A table of contents as one line: "title>href" per entry, children in
// brackets: "序章>text/c0001.xhtml;卷一>text/v001.xhtml[第一章>text/c0002.xhtml]".
inline QString navOutline(QXmlStreamReader &x)
{
    QString out;
    int depth = 0;
    bool first = true;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"ol") {
            // The outermost list gets no brackets, only those nested in it.
            if (depth++ > 0)
                out += u'[';
            first = true;
        } else if (x.isEndElement() && x.name() == u"ol") {
            if (--depth > 0)
                out += u']';
        } else if (x.isStartElement() && x.name() == u"a") {
            if (!first)
                out += u';';
            first = false;
            // Fetched before readElementText(), which moves the reader to the end tag, where there
            // are no attributes.
            const QString href = x.attributes().value(QLatin1String("href")).toString();
            out += x.readElementText() + u'>' + href;
        }
    }
    return x.hasError() ? QStringLiteral("<not well-formed>") : out;
}

inline QString navOutline(const QByteArray &nav)
{
    QXmlStreamReader x(nav);
    return navOutline(x);
}

inline QString ncxOutline(const QByteArray &ncx)
{
    QXmlStreamReader x(ncx);
    QString out;
    // A stack with one flag per open level, true until that level has its first navPoint; size 1
    // is the top level. A with child B, then C, gives "A>a[B>b];C>c".
    QList<bool> firstAt { true };
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"navPoint") {
            if (!firstAt.last())
                out += u';';
            else if (firstAt.size() > 1)
                out += u'[';
            firstAt.last() = false;
            firstAt.append(true);
        } else if (x.isEndElement() && x.name() == u"navPoint") {
            const bool hadChildren = !firstAt.takeLast();
            if (hadChildren)
                out += u']';
        } else if (x.isStartElement() && x.name() == u"text" && firstAt.size() > 1) {
            // The size check skips text outside every navPoint, such as the book's own title.
            out += x.readElementText();
        } else if (x.isStartElement() && x.name() == u"content") {
            out += u'>' + x.attributes().value(QLatin1String("src")).toString();
        }
    }
    return x.hasError() ? QStringLiteral("<not well-formed>") : out;
}
