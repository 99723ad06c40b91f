#pragma once

#include "BookLanguage.h"
#include "EpubWriter.h"

#include <QIODevice>
#include <QList>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

// One zip entry as a device, for QXmlStreamWriter; counts what it was given.
class ZipEntryDevice : public QIODevice
{
public:
    explicit ZipEntryDevice(ZipStream *zip)
        : m_zip(zip)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    qint64 written() const { return m_written; }
    void restart() { m_written = 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        if (!m_zip->write(QByteArrayView(data, size)))
            return -1;
        m_written += size;
        return size;
    }

private:
    ZipStream *m_zip;
    qint64 m_written = 0;
};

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
        , device(&zip)
    {
    }

    // What the caller said, held while the language is not yet known.
    struct Event
    {
        enum Type { Volume, EndVolume, Chapter, Text, EndChapter } type;
        QString name;
        QByteArray text;
    };

    EpubMetadata metadata;
    ZipStream zip;
    ZipEntryDevice device;
    std::unique_ptr<QXmlStreamWriter> page; // on device, while a page is open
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
    QByteArray line;     // the line being gathered, UTF-8
    bool lineOpen = false; // a long line's paragraph already begun on the page
    bool afterCr = false;
    int pageNumber = 0;
    QString chapterId;    // its first page's
    QString chapterTitle;

    // EpubWriter.cpp: the order of things and the text's lines.
    void apply(const Event &e);
    void start();
    void chapterText(QByteArrayView utf8);
    void lineComplete();
    void lineTooLong();
    bool titleChapter(QStringView firstLine);
    void closeChapter();

    // EpubPages.cpp: the XHTML pages.
    void openPage(const QString &href, const QString &id, const QString &title);
    void closePage();
    void paragraph(QStringView text);
    void beginParagraph();
    void paragraphText(QStringView text);
    void endParagraph();
    void volumePage(const QString &name);
    void coverPage();
    QString clean(QStringView text);

    // EpubPackage.cpp: what holds the pages together.
    void writeEntry(const char *name, const QByteArray &bytes);
    void writeContainer();
    void writeStylesheet();
    void writeNav();
    void writeNcx();
    void writePackage();
};

// The language's own word for the table of contents.
QString tocHeading(const QString &language);
