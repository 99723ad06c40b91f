#pragma once

#include "EncodingDetection.h"

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

// One row of the list as the check sees it.
struct BookCheckItem
{
    QString name; // as shown: a person may have edited it
    QString location;
    TextEncoding chosenEncoding = TextEncoding::Unknown; // Unknown: the detected one applies
    // What the list found when the file was added, if it has: the check
    // then takes its encoding from there instead of detecting it again.
    std::optional<TextProperties> known;
};

// What the merge will do that changes what counts as a fault.
struct BookCheckOptions
{
    bool converts = false; // the text is decoded: a guessed encoding matters
    bool headings = false; // each file's name goes before it
};

// Something about the book a person should see before merging it: facts,
// named by rows of the list; the words are the window's and the command line's.
struct BookFinding
{
    enum class Kind {
        MissingChapters, // numbers first to last are missing between rows[0] and rows[1]
        SameNumber,      // rows count the same chapter (first) of one series
        SameBytes,       // rows hold the same bytes: rows[0] and its later copies
        SameText,        // rows hold the same text in different bytes (another encoding)
        Empty,           // rows[0] has no bytes
        NoText,          // rows[0] holds nothing but white space
        TitleRepeated,   // rows[0] begins with a line that is its name: a heading would say it twice
        GuessedEncoding, // rows[0]'s encoding (encoding) is a guess from too little text
        Unreadable,      // rows[0] cannot be opened or read
    };

    Kind kind = Kind::Empty;
    QList<int> rows; // in list order
    quint64 first = 0;
    quint64 last = 0;
    // How the rows write such a number: "第" and "章", "番外" and "".
    QString before;
    QString after;
    TextEncoding encoding = TextEncoding::Unknown;

    bool isAboutCopies() const { return kind == Kind::SameBytes || kind == Kind::SameText; }
};

struct BookCheckResult
{
    bool cancelled = false;
    QList<BookFinding> findings; // by the first row each names
};

struct BookCheckControl
{
    // Called on a reading thread after each file read.
    std::function<void(int done, int total)> progress;
    // May be set from any thread; the check stops within a file.
    const std::atomic<bool> *cancel = nullptr;
    int threads = 0; // files read at once; 0: as the machine has cores, a few at most
};

// Reads every file once and looks at the list as a whole, in its order.
BookCheckResult checkBook(const QList<BookCheckItem> &items, const BookCheckOptions &options = {},
                          const BookCheckControl &control = {});

// The rows of the later copies that findings about copies name: removing
// them keeps the first of each.
QList<int> laterCopies(const QList<BookFinding> &findings);
