#pragma once

#include "BookLanguage.h"
#include "EpubWriter.h"

#include <QList>
#include <QStringEncoder>
#include <QXmlStreamWriter>

#include <functional>
#include <memory>
#include <vector>

struct TocEntry
{
    QString title;
    QString href; // from the package's folder
    QList<TocEntry> children;
};

struct ManifestItem
{
    QString id;
    QString href;
    const char *mediaType;
    const char *properties; // or nullptr
};

struct EpubWriter::Private
{
    explicit Private(ByteSink sink)
        : zip(std::move(sink))
    { }

    // What the caller said, held while the language is not yet known.
    struct Event
    {
        enum Type { Volume, EndVolume, Chapter, Text, EndChapter } type;
        QString name;
        QByteArray text;
    };

    EpubMetadata metadata;
    ZipStream zip;
    // The open page. Its markup is QXmlStreamWriter's, written into
    // pageText; the paragraphs' text, most of a book, goes from the UTF-8 it
    // comes in into pageBytes (escaped by appendXmlEscaped()) without
    // becoming UTF-16 and back, between the writer's tags. pageBytes goes
    // into the zip every 64 KiB.
    std::unique_ptr<QXmlStreamWriter> page;
    QString pageText;
    QByteArray pageBytes;
    QStringEncoder encoder { QStringEncoder::Utf8 };
    qint64 pageWritten = 0; // of the open page, in the zip so far
    qint64 dropped = 0;

    // Before the first page.
    bool started = false;
    std::vector<Event> held;
    qint64 heldBytes = 0;
    ScriptTally tally;
    QByteArray coverImage;
    const char *coverType = nullptr;
    const char *coverSuffix = nullptr;

    // The book so far.
    QList<TocEntry> toc;
    bool inVolume = false;
    QList<ManifestItem> manifest;
    QStringList spine;
    int volumes = 0;
    int chapters = 0;

    // The chapter being written.
    QString nameTitle;
    bool titled = false; // its title decided and its first page open
    QByteArray line; // the line being gathered when a piece ends inside it, UTF-8
    QByteArray scratch; // a line without what XML cannot hold
    bool lineOpen = false; // a long line's paragraph already begun on the page
    bool afterCr = false;
    int pageNumber = 0;
    QString chapterId; // its first page's
    QString chapterTitle;

    // EpubWriter.cpp: the order of things and the text's lines.
    void apply(const Event &e);
    void start();
    void chapterText(QByteArrayView utf8);
    void lineComplete(QByteArrayView whole);
    void lineTooLong();
    bool titleChapter(QStringView firstLine);
    void closeChapter();

    // EpubPages.cpp: the XHTML pages.
    void openPage(const QString &href, const QString &id, const QString &title);
    void takeMarkup();
    void flushPage();
    void closePage();
    void paragraph(QByteArrayView utf8);
    void beginParagraph();
    void paragraphText(QByteArrayView utf8);
    void endParagraph();
    void volumePage(const QString &name);
    void coverPage();
    QString clean(QStringView text);

    // EpubPackage.cpp: what holds the pages together.
    void writeEntry(const char *name, const QByteArray &bytes);
    // An XML file of the package, body writing its elements.
    void writeXmlEntry(const char *name, const std::function<void(QXmlStreamWriter &)> &body);
    void writeContainer();
    void writeStylesheet();
    void writeNav();
    void writeNcx();
    void writePackage();
};

// An XHTML page up to its open body: the language on the root, the title,
// and (styled) the stylesheet, seen from text/.
void startXhtml(QXmlStreamWriter &x, const QString &language, const QString &title, bool styled);

// The language's own word for the table of contents.
QString tocHeading(const QString &language);
