// Simplified/Traditional conversion of a 100 MB novel: ChineseConverter
// streaming the file (1 MiB reads, convert, write) against Debian's opencc
// command on the same file, t2s.json on a Traditional text and s2t.json on its
// Simplified twin. Each run is a child process (dictionaries loaded included),
// timed from fork to exit with its peak memory; the two sides alternate, each
// pair in the other order than the last. Prints the medians, and the median
// and the worst of the ratios of each pair.
//
//   bench_chinese [--dir DIR] [--mb N] [--rounds N] [--keep]
//
// The text is made in DIR (default /tmp/txtmerge-bench-chinese, deleted at the
// end unless --keep) from common Traditional words and punctuation in lines of
// 10 to 300 characters, the same every time. Needs /usr/bin/opencc (Debian's
// "opencc" package).

#include "ChineseConverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// Words of a novel in Traditional script, the ones whose Simplified form is
// shared (发 for 發 and 髮, 后 for 後 and 后, 干 for 乾 and 幹) among them.
const char *const words[] = { "的", "了", "是", "在", "他", "她", "我們", "你", "說", "道", "一個", "沒有", "什麼",
    "時候", "自己", "知道", "這樣", "出來", "起來", "看見", "已經", "因為", "所以", "但是", "還是", "只是", "頭髮",
    "發展", "後來", "皇后", "裡面", "乾淨", "幹活", "理髮", "發現", "以後", "然後", "後面", "長髮", "國家", "學校",
    "時間", "問題", "東西", "地方", "覺得", "聽說", "對於", "關係", "開始", "電話", "軟體", "記憶體", "天氣", "顏色",
    "風雨", "夜歸", "樓上", "門口", "車站", "書房", "雲彩", "鐘聲", "燈光", "歷史", "麵包", "準備", "簡單", "複雜",
    "應該", "當然", "儘管", "盡力", "于是", "於是", "著急", "一隻", "這裡", "那裡", "為了" };
const char *const pauses[] = { "，", "，", "，", "、", "：", "；" };
const char *const ends[] = { "。", "。", "。", "！", "？", "……" };

quint32 next(quint32 &x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

bool writeNovel(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    quint32 x = 2463534242u;
    QByteArray line;
    qint64 written = 0;
    while (written < size) {
        line.clear();
        const bool dialogue = next(x) % 3 == 0;
        if (dialogue)
            line += "「";
        const quint32 characters = 10 + next(x) % 290;
        for (bool first = true; quint32(line.size() / 3) < characters; first = false) {
            const quint32 r = first ? 16 : next(x) % 16; // punctuation between words
            if (r == 0)
                line += ends[next(x) % (sizeof ends / sizeof *ends)];
            else if (r < 3)
                line += pauses[next(x) % (sizeof pauses / sizeof *pauses)];
            line += words[next(x) % (sizeof words / sizeof *words)];
        }
        line += dialogue ? "。」\n" : "。\n";
        if (f.write(line) != line.size())
            return false;
        written += line.size();
    }
    return f.flush();
}

struct Run
{
    double ms = 0;
    long maxRssKiB = 0;
    bool ok = false;
};

Run runChild(const std::vector<QByteArray> &args)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    Run r;
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    r.ms = t.nsecsElapsed() / 1e6;
    r.maxRssKiB = usage.ru_maxrss;
    r.ok = true;
    return r;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// --convert t2s|s2t IN OUT: the streaming conversion, as a merge runs it.
int convertMode(const QString &config, const QString &inPath, const QString &outPath)
{
    ChineseConverter converter(config == "t2s"_L1 ? ChineseConversion::ToSimplified : ChineseConversion::ToTraditional);
    if (!converter.isValid()) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(converter.errorString()));
        return 1;
    }
    QFile in(inPath), out(outPath);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return 1;
    QByteArray block(MiB, Qt::Uninitialized), converted;
    for (;;) {
        const qint64 n = in.read(block.data(), MiB);
        if (n < 0)
            return 1;
        converted.clear();
        if (n == 0)
            converter.finish(converted);
        else
            converter.feed(QByteArrayView(block.constData(), n), converted);
        if (out.write(converted) != converted.size())
            return 1;
        if (n == 0)
            return out.flush() ? 0 : 1;
    }
}

// Lines of a and b that differ (the opencc command converts 1 MiB at a time,
// so a phrase its reads cut in two comes out word by word).
qint64 differingLines(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return -1;
    qint64 differ = 0;
    while (!fa.atEnd() || !fb.atEnd())
        differ += fa.readLine() != fb.readLine();
    return differ;
}

// One conversion, ours and opencc's taking turns, and its line of figures.
// False when a run fails.
bool timeConversion(const char *conversion, const QString &input, const QString &dir, const QByteArray &self,
                    const QByteArray &opencc, int rounds)
{
    const QByteArray in = QFile::encodeName(input);
    const QByteArray ours = QFile::encodeName(dir + u"/ours.txt"_s);
    const QByteArray theirs = QFile::encodeName(dir + u"/opencc.txt"_s);
    const QByteArray config = QByteArray(conversion) + ".json";
    auto runOurs = [&] { return runChild({ self, "--convert", conversion, in, ours }); };
    auto runTheirs = [&] { return runChild({ opencc, "-c", config, "-i", in, "-o", theirs }); };
    runOurs(); // warm-up: the input and the dictionaries in the page cache
    runTheirs();
    std::vector<double> oursMs, theirsMs, ratios;
    long oursRss = 0, theirsRss = 0;
    for (int r = 0; r < rounds; ++r) {
        Run a, b;
        if (r % 2) {
            b = runTheirs();
            a = runOurs();
        } else {
            a = runOurs();
            b = runTheirs();
        }
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a run failed\n");
            return false;
        }
        oursMs.push_back(a.ms);
        theirsMs.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
        oursRss = std::max(oursRss, a.maxRssKiB);
        theirsRss = std::max(theirsRss, b.maxRssKiB);
    }
    const qint64 differ = differingLines(QFile::decodeName(ours), QFile::decodeName(theirs));
    std::printf("%-12s %10.0f %10.0f %7.2f %7.2f %8ld KiB %8ld KiB %lld\n", config.constData(), median(oursMs),
        median(theirsMs), median(ratios), *std::max_element(ratios.begin(), ratios.end()), oursRss, theirsRss,
        differ);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 5 && !std::strcmp(argv[1], "--convert")) {
        QCoreApplication app(argc, argv);
        return convertMode(
            QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4]));
    }
    QCoreApplication app(argc, argv);
    QString dir = u"/tmp/txtmerge-bench-chinese"_s;
    qint64 mb = 100;
    int rounds = 5;
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir"_L1 && i + 1 < args.size())
            dir = args[++i];
        else if (args[i] == "--mb"_L1 && i + 1 < args.size())
            mb = args[++i].toLongLong();
        else if (args[i] == "--rounds"_L1 && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == "--keep"_L1)
            keep = true;
    }
    const QByteArray opencc = "/usr/bin/opencc";
    if (!QFile::exists(QString::fromLatin1(opencc))) {
        std::fprintf(stderr, "needs %s: apt-get install opencc\n", opencc.constData());
        return 2;
    }
    QDir().mkpath(dir);
    const QString traditional = dir + u"/traditional.txt"_s, simplified = dir + u"/simplified.txt"_s;
    const QByteArray self = QFile::encodeName(QCoreApplication::applicationFilePath());
    if (!writeNovel(traditional, mb * 1000 * 1000)
        || !runChild({ self, "--convert", "t2s", QFile::encodeName(traditional), QFile::encodeName(simplified) }).ok) {
        std::fprintf(stderr, "cannot make the text in %s\n", qPrintable(dir));
        return 1;
    }
    std::printf("%lld MB of text, lines of 10 to 300 characters; %d rounds, medians\n", mb, rounds);
    std::printf("%-12s %10s %10s %7s %7s %12s %12s %s\n", "conversion", "ours ms", "opencc ms", "ratio", "worst",
        "ours RSS", "opencc RSS", "lines differing");

    for (const auto &[config, input] : { std::pair { "t2s", traditional }, std::pair { "s2t", simplified } }) {
        if (!timeConversion(config, input, dir, self, opencc, rounds))
            return 1;
    }
    if (!keep)
        QDir(dir).removeRecursively();
    return 0;
}
