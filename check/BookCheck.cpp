#include "BookCheck.h"

#include "ChapterKey.h"
#include "FileDigest.h"
#include "TitleMatch.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <map>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Kind = BookFinding::Kind;

// Few files take long to read: it is the opens and the small reads that add
// up, and a few threads at once hide each other's waits.
constexpr int MaxThreads = 4;

int threadsFor(const BookCheckControl &control, size_t jobs)
{
    const int wanted = control.threads > 0 ? control.threads : std::min(QThread::idealThreadCount(), MaxThreads);
    return std::clamp(std::min(wanted, int(jobs)), 1, 64);
}

// Runs job(i) for each i below count on a few threads, until a cancel.
template <typename Job>
void inParallel(size_t count, const BookCheckControl &control, Job job)
{
    std::atomic<size_t> next {0};
    const auto work = [&] {
        for (size_t k = next++; k < count; k = next++) {
            if (control.cancel && control.cancel->load(std::memory_order_relaxed))
                return;
            job(k);
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threadsFor(control, count); ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread &helper : helpers)
        helper.join();
}

// Reads each file once: a file listed twice under one encoding is read once.
std::vector<FileDigest> digestAll(const QList<BookCheckItem> &items, const BookCheckControl &control)
{
    const int total = int(items.size());
    std::vector<int> source(static_cast<size_t>(total));
    QHash<QString, int> firstOf;
    std::vector<int> toRead;
    for (int i = 0; i < total; ++i) {
        const QString key = items.at(i).location + u'\n' + QString::number(int(items.at(i).chosenEncoding));
        const auto it = firstOf.constFind(key);
        source[size_t(i)] = it == firstOf.constEnd() ? i : it.value();
        if (it == firstOf.constEnd()) {
            firstOf.insert(key, i);
            toRead.push_back(i);
        }
    }
    std::vector<FileDigest> digests(static_cast<size_t>(total));
    std::atomic<int> done {0};
    inParallel(toRead.size(), control, [&](size_t k) {
        const BookCheckItem &item = items.at(toRead[k]);
        digests[size_t(toRead[k])]
                = digestFile(item.location, item.chosenEncoding, item.known ? &*item.known : nullptr, control.cancel);
        const int count = ++done;
        if (control.progress)
            control.progress(count, int(toRead.size()));
    });
    for (int i = 0; i < total; ++i) {
        if (source[size_t(i)] != i)
            digests[size_t(i)] = digests[size_t(source[size_t(i)])];
    }
    return digests;
}

bool holdsText(const FileDigest &d)
{
    return d.readable && d.size > 0 && !d.blank;
}

// One text in two encodings has two sets of bytes; in one encoding the same
// text is the same bytes. So the text of files not in UTF-8 is converted
// whole only where the book has another encoding beside theirs.
void hashTextsWhereNeeded(const QList<BookCheckItem> &items, std::vector<FileDigest> &digests,
                          const BookCheckControl &control)
{
    QSet<int> kinds;
    std::vector<int> rows;
    for (int row = 0; row < int(digests.size()); ++row) {
        const FileDigest &d = digests[size_t(row)];
        if (!holdsText(d) || !d.whole || d.text.encoding == TextEncoding::Unknown)
            continue;
        const bool free = textHashIsFree(d.text.encoding);
        kinds.insert(free ? -1 : int(d.text.encoding));
        if (!free)
            rows.push_back(row);
    }
    if (kinds.size() < 2)
        return;
    inParallel(rows.size(), control, [&](size_t k) {
        FileDigest &d = digests[size_t(rows[k])];
        d.textHash = textHashOf(items.at(rows[k]).location, d.text.encoding, control.cancel);
    });
}

QString titleOf(const QString &name)
{
    return name.endsWith(u".txt"_s, Qt::CaseInsensitive) ? name.chopped(4) : name;
}

BookFinding finding(Kind kind, QList<int> rows)
{
    BookFinding f;
    f.kind = kind;
    f.rows = std::move(rows);
    return f;
}

// What each file alone shows.
void checkFiles(const QList<BookCheckItem> &items, const std::vector<FileDigest> &digests,
                const BookCheckOptions &options, QList<BookFinding> &out)
{
    for (int row = 0; row < int(items.size()); ++row) {
        const FileDigest &d = digests[size_t(row)];
        if (!d.readable) {
            out.append(finding(Kind::Unreadable, {row}));
            continue;
        }
        if (d.size == 0)
            out.append(finding(Kind::Empty, {row}));
        else if (d.blank)
            out.append(finding(Kind::NoText, {row}));
        else if (options.headings && lineIsTitle(d.firstLine, titleOf(items.at(row).name)))
            out.append(finding(Kind::TitleRepeated, {row}));
        if (options.converts && items.at(row).chosenEncoding == TextEncoding::Unknown && d.text.hasText
            && d.text.uncertain) {
            BookFinding f = finding(Kind::GuessedEncoding, {row});
            f.encoding = d.text.encoding;
            out.append(f);
        }
    }
}

// Files only looked at where they begin have no hash of their bytes: those
// of a size that another one has are compared, and each set of equal ones
// given a hash of its own.
void compareLargeFiles(const QList<BookCheckItem> &items, std::vector<FileDigest> &digests,
                       const BookCheckControl &control)
{
    std::map<qint64, QList<int>> bySize;
    for (int row = 0; row < int(digests.size()); ++row) {
        if (digests[size_t(row)].readable && !digests[size_t(row)].whole)
            bySize[digests[size_t(row)].size].append(row);
    }
    int set = 0;
    for (const auto &[size, rows] : bySize) {
        if (rows.size() < 2)
            continue;
        QStringList paths;
        for (const int row : rows)
            paths.append(items.at(row).location);
        for (const QList<int> &group : sameBytes(paths, control.cancel)) {
            const QByteArray hash = "large " + QByteArray::number(++set);
            for (const int i : group)
                digests[size_t(rows.at(i))].bytesHash = hash;
        }
    }
}

// Rows with the same bytes, then rows with the same text in other bytes
// (each set of equal bytes stands there by its first row). Empty and blank
// files are findings of their own.
void checkCopies(const std::vector<FileDigest> &digests, QList<BookFinding> &out, std::vector<int> &copyGroup)
{
    std::map<QByteArray, QList<int>> byBytes;
    for (int row = 0; row < int(digests.size()); ++row) {
        if (holdsText(digests[size_t(row)]) && !digests[size_t(row)].bytesHash.isEmpty())
            byBytes[digests[size_t(row)].bytesHash].append(row);
    }
    std::map<QByteArray, QList<int>> byText;
    for (const auto &[hash, rows] : byBytes) {
        if (rows.size() > 1)
            out.append(finding(Kind::SameBytes, rows));
        const QByteArray &text = digests[size_t(rows.first())].textHash;
        if (!text.isEmpty())
            byText[text].append(rows.first());
        for (const int row : rows)
            copyGroup[size_t(row)] = rows.first();
    }
    for (auto &[hash, rows] : byText) {
        if (rows.size() < 2)
            continue;
        std::sort(rows.begin(), rows.end());
        out.append(finding(Kind::SameText, rows));
        for (const int first : rows) {
            for (int &group : copyGroup) {
                if (group == first)
                    group = rows.first();
            }
        }
    }
}

struct Series
{
    QString before;
    QString after;
    std::map<quint64, QList<int>> rowsOf; // by number
    std::map<std::pair<quint64, quint64>, QList<int>> rowsOfPart; // by number and part
};

void missing(const Series &series, quint64 below, int rowBelow, quint64 above, int rowAbove, QList<BookFinding> &out)
{
    if (above <= below + 1)
        return;
    BookFinding f = finding(Kind::MissingChapters, {rowBelow, rowAbove});
    f.first = below + 1;
    f.last = above - 1;
    f.before = series.before;
    f.after = series.after;
    out.append(f);
}

// Gaps inside each series, and between a series and the next one where that
// goes on counting (卷二 starting at 第31章 after 卷一's 第30章) rather than
// starting again; a number listed twice within a series.
void checkChapters(const QList<BookCheckItem> &items, const std::vector<int> &copyGroup, QList<BookFinding> &out)
{
    std::vector<Series> series;
    QHash<QString, size_t> seriesOf;
    for (int row = 0; row < int(items.size()); ++row) {
        const ChapterKey key = chapterKey(items.at(row).name, QFileInfo(items.at(row).location).path());
        if (!key.numbered)
            continue;
        auto it = seriesOf.constFind(key.series);
        if (it == seriesOf.constEnd()) {
            it = seriesOf.insert(key.series, series.size());
            series.push_back({key.before, key.after, {}, {}});
        }
        Series &s = series[it.value()];
        s.rowsOf[key.number].append(row);
        s.rowsOfPart[{key.number, key.part}].append(row);
    }
    for (size_t i = 0; i < series.size(); ++i) {
        const Series &s = series[i];
        for (auto it = s.rowsOf.cbegin(), next = std::next(it); next != s.rowsOf.cend(); it = next++)
            missing(s, it->first, it->second.first(), next->first, next->second.first(), out);
        if (i > 0) {
            const Series &previous = series[i - 1];
            const auto &last = *previous.rowsOf.crbegin();
            const auto &first = *s.rowsOf.cbegin();
            if (previous.before == s.before && previous.after == s.after && first.first > last.first)
                missing(s, last.first, last.second.first(), first.first, first.second.first(), out);
        }
        for (const auto &[number, listed] : s.rowsOfPart) {
            const QList<int> &rows = listed; // a lambda may not name a structured binding in C++17
            const int first = copyGroup[size_t(rows.first())];
            const bool copies = std::all_of(rows.cbegin(), rows.cend(), [&copyGroup, first](int row) {
                return first >= 0 && copyGroup[size_t(row)] == first;
            });
            if (rows.size() < 2 || copies)
                continue; // a copy is told as one
            BookFinding f = finding(Kind::SameNumber, rows);
            f.first = number.first;
            f.before = s.before;
            f.after = s.after;
            out.append(f);
        }
    }
}

} // namespace

BookCheckResult checkBook(const QList<BookCheckItem> &items, const BookCheckOptions &options,
                          const BookCheckControl &control)
{
    BookCheckResult result;
    std::vector<FileDigest> digests = digestAll(items, control);
    hashTextsWhereNeeded(items, digests, control);
    compareLargeFiles(items, digests, control);
    if (control.cancel && control.cancel->load()) {
        result.cancelled = true;
        return result;
    }
    checkFiles(items, digests, options, result.findings);
    std::vector<int> copyGroup(digests.size(), -1);
    checkCopies(digests, result.findings, copyGroup);
    checkChapters(items, copyGroup, result.findings);
    std::stable_sort(result.findings.begin(), result.findings.end(),
                     [](const BookFinding &a, const BookFinding &b) { return a.rows.first() < b.rows.first(); });
    return result;
}

QList<int> laterCopies(const QList<BookFinding> &findings)
{
    QSet<int> rows;
    for (const BookFinding &f : findings) {
        if (f.isAboutCopies())
            rows.unite(QSet<int>(f.rows.cbegin() + 1, f.rows.cend()));
    }
    QList<int> sorted(rows.cbegin(), rows.cend());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
