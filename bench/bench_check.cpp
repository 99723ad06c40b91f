// Checking a book before its merge against sha1sum over the same files, the
// floor of reading and hashing each one: wall time of alternating runs,
// warm page cache, the ratio of each pair and medians.
//
//   bench_check [--dir DIR] [--files N] [--rounds N] [--keep]
//
// Two books are made in DIR (default /tmp/txtmerge-bench-check, deleted at the
// end unless --keep): N chapter files of 2 to 6 KiB each (第1章 标题.txt …), one
// in UTF-8 and one in GB18030, every tenth chapter missing and a few copies, so
// that the check has findings to make. Every file is read once before the
// runs; each side has one untimed warm-up run, then the pairs alternate, each
// in the other order than the last. The check runs in this process (all its
// findings made, headings and conversion on) in two ways: as the window runs
// it, where each row carries the text properties the list read when the file
// was added, and as the command line runs it, detecting every encoding
// itself. sha1sum is a child started with every path, its output thrown away.

#include "BookCheck.h"
#include "BookFixture.h"
#include "FileFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void readThrough(const QList<BookCheckItem> &items)
{
    for (const BookCheckItem &item : items) {
        QFile f(item.location);
        if (f.open(QIODevice::ReadOnly))
            f.readAll();
    }
}

double runSha1sum(const QList<BookCheckItem> &items)
{
    std::vector<QByteArray> paths;
    for (const BookCheckItem &item : items)
        paths.push_back(QFile::encodeName(item.location));
    std::vector<char *> argv {const_cast<char *>("sha1sum")};
    for (QByteArray &p : paths)
        argv.push_back(p.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execvp("sha1sum", argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "sha1sum failed\n");
        std::exit(1);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

double runCheck(const QList<BookCheckItem> &items, int *findings)
{
    QElapsedTimer timer;
    timer.start();
    const BookCheckResult result = checkBook(items, {true, true});
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    *findings = int(result.findings.size());
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    BookFixture::Options options;
    if (!BookFixture::readOptions(args, &options)) {
        std::fprintf(stderr, "usage: bench_check [--dir DIR] [--files N] [--rounds N] [--keep]\n");
        return 2;
    }
    const QString &dir = options.dir;
    const int files = options.files;
    const int rounds = options.rounds;
    const bool keep = options.keep;
    std::printf("%d rounds per book, check and sha1sum alternating, warm cache; medians\n\n", rounds);
    std::printf("| book | files | encodings | check | sha1sum | ratio (median of pairs) | worst pair | findings |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const char *codec : {"UTF-8", "GB18030"}) {
      for (const bool known : {true, false}) {
        QList<BookCheckItem> items = BookFixture::makeBook(dir + u'/' + QString::fromLatin1(codec), files, codec);
        if (items.isEmpty()) {
            std::fprintf(stderr, "cannot write the files under %s\n", qPrintable(dir));
            return 1;
        }
        readThrough(items);
        for (BookCheckItem &item : items) {
            if (known)
                item.known = readFileFacts(item.location).text;
        }
        int findings = 0;
        runCheck(items, &findings);
        runSha1sum(items);
        std::vector<double> check, sha1, ratios;
        for (int r = 0; r < rounds; ++r) {
            double c, s;
            if (r % 2 == 0) {
                c = runCheck(items, &findings);
                s = runSha1sum(items);
            } else {
                s = runSha1sum(items);
                c = runCheck(items, &findings);
            }
            check.push_back(c);
            sha1.push_back(s);
            ratios.push_back(c / s);
        }
        std::printf("| %s | %lld | %s | %.0f ms | %.0f ms | %.2f | %.2f | %d |\n", codec, (long long)items.size(),
                    known ? "known from the list" : "detected", median(check), median(sha1), median(ratios),
                    *std::max_element(ratios.begin(), ratios.end()), findings);
      }
    }
    if (!keep)
        QDir(dir).removeRecursively();
    return 0;
}
