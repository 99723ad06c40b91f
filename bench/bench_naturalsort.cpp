// Sorting chapter names by name ("按名称排序", --natural-sort): the natural
// order with numbers in every form against the order it replaced, the
// collator's numeric mode over the names with their digits made ASCII (kept
// here as it was, for the comparison). Both sort the same names in the same
// run, in turns.
//
//   bench_naturalsort [count] [--rounds N]     (default 100000 names, 5 rounds)

#include "BenchSupport.h"
#include "NaturalSort.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// The order before numbers in words: every decimal digit made ASCII, then the
// collator in numeric mode.
QString oldSortKey(const QString &name)
{
    // Stays null until the first decimal digit outside ASCII turns up, so null means nothing has
    // had to change. A name without such a digit is returned as it is, with no second string
    // built.
    QString out;
    const qsizetype size = name.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = name.at(i);
        char32_t code = c.unicode();
        qsizetype units = 1;
        // A digit outside the BMP takes two UTF-16 units, so the pair is joined before its
        // category is looked up. A lone surrogate is treated as an ordinary single unit.
        if (c.isHighSurrogate() && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, name.at(i + 1));
            units = 2;
        }
        const bool foreignDigit = code > 0x7F && QChar::category(code) == QChar::Number_DecimalDigit;
        // Copies everything before this digit. The append just below makes the string non-null
        // even when the digit is the first character.
        if (foreignDigit && out.isNull())
            out = name.first(i);
        if (foreignDigit)
            out.append(QChar(u'0' + QChar::digitValue(code)));
        else if (!out.isNull())
            out.append(name.sliced(i, units));
        // Steps over the low surrogate of a pair, which has already been handled.
        i += units - 1;
    }
    return out.isNull() ? name : out;
}

// Returns indexes into names, not the names themselves. The keys are made once per name before
// sorting, and that cost falls inside the timed call.
std::vector<int> oldOrder(const QStringList &names)
{
    QStringList keys;
    keys.reserve(names.size());
    for (const QString &name : names)
        keys.append(oldSortKey(name));
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    // Names whose keys compare equal, such as those differing only in letter case, keep their
    // input order.
    std::stable_sort(
        order.begin(), order.end(), [&](int a, int b) { return collator.compare(keys.at(a), keys.at(b)) < 0; });
    return order;
}

// 1 to 99,999,999 as written in words: 十一, 一百零一, 一千零一十, 三万零五.
QString chinese(int n, bool financial)
{
    // Both strings are indexed directly: digits by value 0 to 9, units by power of ten. The blank
    // at place 0 is never written.
    const char16_t *digits = financial ? u"零壹贰叁肆伍陆柒捌玖" : u"零一二三四五六七八九";
    const char16_t *units = financial ? u" 拾佰仟" : u" 十百千";
    // Writes up to four digits. With whole false, a higher section stands before this one, so
    // leading zeros count and a leading one before ten is kept.
    const auto section = [&](int value, bool whole) {
        QString out;
        bool zero = false;
        for (int place = 3; place >= 0; --place) {
            const int d = value / int(std::pow(10, place)) % 10;
            if (d == 0) {
                // A zero is only remembered here and written before the next nonzero digit. Runs
                // of zeros thus become one and trailing zeros vanish: 1001 gives 一千零一, 1010 gives
                // 一千零一十.
                zero = zero || !out.isEmpty() || !whole;
                continue;
            }
            if (zero && (!out.isEmpty() || !whole))
                out += QChar(digits[0]);
            zero = false;
            // Drops the one of a leading ten in ordinary writing: 11 is 十一, but 111 is 一百一十一 and
            // the financial form of 11 is 壹拾壹.
            if (!(d == 1 && place == 1 && out.isEmpty() && whole && !financial))
                out += QChar(digits[d]);
            if (place > 0)
                out += QChar(units[place]);
        }
        return out;
    };
    if (n < 10000)
        return section(n, true);
    // For 30005 the upper section gives 三 and the lower one, 5 with whole false, gives 零五: 三万零五. A
    // lower section of zero adds nothing, so 30000 is 三万.
    return section(n / 10000, true) + (financial ? u"萬"_s : u"万"_s)
        + (n % 10000 ? section(n % 10000, false) : QString());
}

// Moves each ASCII digit to its full-width form, so 12 becomes １２. It expects n not to be
// negative, since a minus sign would be shifted too.
QString fullWidth(int n)
{
    QString out = QString::number(n);
    for (QChar &c : out)
        c = QChar(c.unicode() - u'0' + 0xFF10);
    return out;
}

// Chapter names as books name them, in every form, shuffled; with titles every
// name differs in its text too, as in most books.
QStringList chapterNames(int count, bool titled)
{
    static const QStringList words = {
        u"风雨"_s,
        u"夜归"_s,
        u"故人"_s,
        u"山河"_s,
        u"少年"_s,
        u"江湖"_s,
        u"明月"_s,
        u"长安"_s,
        u"剑气"_s,
        u"归来"_s,
        u"初见"_s,
        u"离别"_s,
        u"旧梦"_s,
        u"惊变"_s,
        u"孤城"_s,
        u"落雪"_s,
        u"天下"_s,
        u"烟雨"_s,
        u"风云"_s,
        u"大漠"_s,
        u"秋水"_s,
        u"寒山"_s,
        u"春雷"_s,
        u"北境"_s,
        u"南渡"_s,
        u"东海"_s,
        u"西风"_s,
        u"残阳"_s,
        u"星河"_s,
        u"青灯"_s,
    };
    std::vector<int> numbers(static_cast<size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 1);
    // The fixed seed gives the same shuffled order on each call with the same count, so the titled
    // and untitled lists carry their numbers in the same order.
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(20240601));
    QStringList names;
    names.reserve(count);
    for (const int n : numbers) {
        QString title;
        if (titled) {
            const qsizetype w = words.size();
            // The base-30 digits of n, lowest first, pick the three words: 1000 gives 10, 3 and 1,
            // hence 初见山河夜归.
            title = u' ' + words.at(n % w) + words.at(n / w % w) + words.at(n / (w * w) % w);
        }
        // Neighbouring numbers get different forms, so a sort by value has to compare across them.
        switch (n % 6) {
        case 0:
            names.append(u"第%1章%2.txt"_s.arg(n).arg(title));
            break;
        case 1:
            names.append(u"第%1章%2.txt"_s.arg(fullWidth(n), title));
            break;
        case 2:
            names.append(u"第%1章%2.txt"_s.arg(chinese(n, false), title));
            break;
        case 3:
            names.append(u"第%1回%2.txt"_s.arg(chinese(n, false), title));
            break;
        case 4:
            // The volume goes up every thousand chapters: 1000 becomes 卷二 第1000章.
            names.append(u"卷%1 第%2章%3.txt"_s.arg(chinese(n / 1000 + 1, false)).arg(n).arg(title));
            break;
        default:
            names.append(u"第%1章%2.txt"_s.arg(chinese(n, true), title));
            break;
        }
    }
    return names;
}

// f must return an order as a vector of int. The clock is read before the result is inspected or
// freed, so neither is timed.
template <typename F> double timeMs(F f)
{
    QElapsedTimer timer;
    timer.start();
    const std::vector<int> order = f();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (order.empty())
        std::printf("(empty)\n");
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    int count = 100000;
    int rounds = 5;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        // A value that is zero, negative or not a number gives one round. Other arguments count
        // only if they are positive integers, and the rest are ignored.
        if (args.at(i) == u"--rounds"_s && i + 1 < args.size())
            rounds = std::max(1, args.at(++i).toInt());
        else if (args.at(i).toInt() > 0)
            count = args.at(i).toInt();
    }
    std::printf("sorting %d chapter names, median of %d alternating rounds\n", count, rounds);
    std::printf("%-34s %10s %10s %7s\n", "names", "old (ms)", "new (ms)", "new/old");
    for (const bool titled : { false, true }) {
        const QStringList names = chapterNames(count, titled);
        std::vector<double> before, after;
        for (int r = 0; r < rounds; ++r) {
            // The side that goes first changes each round, so neither always runs on what the
            // other left in caches and heap.
            if (r % 2 == 0) {
                before.push_back(timeMs([&] { return oldOrder(names); }));
                after.push_back(timeMs([&] { return naturalOrder(names); }));
            } else {
                after.push_back(timeMs([&] { return naturalOrder(names); }));
                before.push_back(timeMs([&] { return oldOrder(names); }));
            }
        }
        // The last column is the ratio of these two medians, not a median of per-round ratios.
        // Below 1 the new order is faster.
        const double o = median(before);
        const double n = median(after);
        std::printf(
            "%-34s %10.1f %10.1f %7.2f\n", titled ? "with a title each (all distinct)" : "numbers only", o, n, n / o);
    }
    // The first names in the new order, to see that the forms interleave by value.
    const QStringList sample = chapterNames(24, false);
    // Numbers 1 to 24 use each of the six forms four times.
    std::printf("\nnew order of 24 names:");
    for (const int i : naturalOrder(sample))
        std::printf(" %s", qPrintable(sample.at(i)));
    std::printf("\n");
    return 0;
}
