#pragma once

#include "ZipStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>

#include <memory>

// What the book says about itself.
struct EpubMetadata
{
    QString title;
    QString author; // empty: none
    QString language; // a BCP 47 tag; empty: decided from the text (ScriptTally)
    QString identifier; // empty: a new "urn:uuid:…"
    QDateTime modified; // invalid: now
};

// Writes an EPUB 3 book, with an EPUB 2 table of contents (toc.ncx) for older
// readers, as a zip into a ByteSink, in one pass: chapters are fed in order,
// their UTF-8 text in pieces of any size, and each page leaves memory when it
// is complete. Each chapter is one XHTML page, or several when it grows past
// PageSize (cut at a paragraph's end), with its title as a heading; each
// non-empty line is a paragraph, without its leading spaces; characters XML
// cannot hold are left out and counted. Volumes get a title page of their own
// and hold their chapters in the table of contents. A book whose language is
// left to the text holds back up to HoldBack bytes of it before the first page,
// until the language is certain.
class EpubWriter
{
public:
    static constexpr qint64 PageSize = 256 * 1024;
    static constexpr qint64 HoldBack = 1024 * 1024;

    EpubWriter(const EpubMetadata &metadata, ByteSink sink);
    ~EpubWriter();
    EpubWriter(const EpubWriter &) = delete;
    EpubWriter &operator=(const EpubWriter &) = delete;

    // Before the first chapter: the cover image (as CoverImage found it) and a
    // page that shows it, first in the book.
    void setCover(const QByteArray &image, const char *mediaType, const char *suffix);

    // Chapters between these two are the volume's.
    void beginVolume(const QString &name);
    void endVolume();
    // title: the chapter's file name without ".txt"; its first line may give
    // another (BookRules' chapterStart()).
    void beginChapter(const QString &title);
    void addText(QByteArrayView utf8);
    void endChapter();
    // Writes the table of contents and the package; the book is complete when
    // this returns true.
    bool finish();

    // False once the sink refused bytes; nothing more is written then.
    bool ok() const;
    qint64 droppedCharacters() const;
    qint64 bytesWritten() const;
    // The book's language, once decided.
    QString language() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
