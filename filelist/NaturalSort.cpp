#include "NaturalSort.h"

#include "ChineseNumerals.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <string>

namespace {

// Numbers up to this many significant digits are held as integers; longer ones
// (a digit run can be any length) as their digits.
constexpr int SmallDigits = 19;
constexpr quint64 MaxSmall = 9'999'999'999'999'999'999ULL;

struct Number
{
    quint64 value = 0;
    QByteArray digits; // set only beyond SmallDigits, without leading zeros
};

int compareNumbers(const Number &a, const Number &b)
{
    if (a.digits.isEmpty() != b.digits.isEmpty())
        return a.digits.isEmpty() ? -1 : 1;
    if (a.digits.isEmpty())
        return a.value < b.value ? -1 : int(a.value > b.value);
    if (a.digits.size() != b.digits.size())
        return a.digits.size() < b.digits.size() ? -1 : 1;
    return std::memcmp(a.digits.constData(), b.digits.constData(), size_t(a.digits.size()));
}

class DigitRun
{
public:
    void add(int digit)
    {
        if (digit != 0 || !m_digits.isEmpty())
            m_digits.append(char('0' + digit));
    }
    Number number() const
    {
        Number n;
        if (m_digits.size() > SmallDigits) {
            n.digits = QByteArray(m_digits.constData(), m_digits.size());
            return n;
        }
        for (const char d : m_digits)
            n.value = n.value * 10 + quint64(d - '0');
        return n;
    }

private:
    QVarLengthArray<char, 24> m_digits;
};

quint64 addCapped(quint64 a, quint64 b)
{
    return a > MaxSmall - std::min(b, MaxSmall) ? MaxSmall : a + b;
}

quint64 multiplyCapped(quint64 a, quint64 b)
{
    return a != 0 && b > MaxSmall / a ? MaxSmall : a * b;
}

template <size_t N>
bool isOneOf(const char16_t (&set)[N], QChar c)
{
    return std::char_traits<char16_t>::find(set, N - 1, c.unicode()) != nullptr;
}

qsizetype stemEnd(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? name.size() : dot;
}

// Words that number a book's extra parts: 番外一, 外传十二.
bool followsNumberedExtra(QStringView name, qsizetype begin)
{
    const QStringView before = name.first(begin);
    return before.endsWith(u"番外") || before.endsWith(u"外传") || before.endsWith(u"外傳");
}

// Chinese numerals are words too (统一, 一生, 万里): a run of them is a number
// only where it counts something: right after 第, 卷, 章, 番外 or 外传, right
// before a word for a part of a book, or as the whole name before its extension.
bool numeralIsNumber(QStringView name, qsizetype begin, qsizetype end)
{
    if (begin > 0 && (isOneOf(CountingPrefixes, name.at(begin - 1)) || followsNumberedExtra(name, begin)))
        return true;
    if (end < name.size() && isOneOf(BookPartWords, name.at(end)))
        return true;
    return begin == 0 && end == stemEnd(name);
}

// 上, 中 and 下 in that order where they name the parts of a whole (上卷,
// 下部; 第1章（上）, 第1章 下; 卷中) rather than being words (上架, 下一章).
int partPosition(QStringView name, qsizetype i)
{
    static constexpr char16_t Wholes[] = u"卷部集篇册冊";
    static constexpr char16_t Openers[] = u"（(【[〔 _-";
    static constexpr char16_t Closers[] = u"）)】]〕 _-";
    static constexpr char16_t Counted[] = u"卷章回节節";
    const char16_t c = name.at(i).unicode();
    const int position = c == u'上' ? 1 : c == u'中' ? 2 : c == u'下' ? 3 : 0;
    if (position == 0)
        return 0;
    const qsizetype end = stemEnd(name);
    if (i + 1 < end && isOneOf(Wholes, name.at(i + 1)))
        return position;
    const bool alone = i + 1 == end || (i + 1 < end && isOneOf(Closers, name.at(i + 1)));
    const bool after = i > 0 && (isOneOf(Openers, name.at(i - 1)) || isOneOf(Counted, name.at(i - 1)));
    return alone && after ? position : 0;
}

// 二〇二三 and 一二 digit by digit; with units, 一千零一, 二十, 十一, 廿一,
// 三万五千, 一亿.
Number chineseNumber(QStringView run)
{
    const bool positional = std::all_of(
        run.begin(), run.end(), [](QChar c) { return chineseNumeral(c.unicode()).kind == ChineseNumeral::Digit; });
    if (positional) {
        DigitRun digits;
        for (const QChar c : run)
            digits.add(int(chineseNumeral(c.unicode()).value));
        return digits.number();
    }
    quint64 done = 0; // whole 亿s
    quint64 myriads = 0; // whole 万s below them
    quint64 section = 0; // below 万
    quint64 digit = 0; // a digit waiting for its unit
    for (const QChar c : run) {
        const ChineseNumeral n = chineseNumeral(c.unicode());
        if (n.kind == ChineseNumeral::Digit) {
            digit = n.value;
        } else if (n.kind == ChineseNumeral::Tens) {
            section = addCapped(section, digit + n.value);
            digit = 0;
        } else if (n.value < 10'000) {
            section = addCapped(section, multiplyCapped(digit ? digit : 1, n.value)); // 十 is 一十
            digit = 0;
        } else {
            const bool myriad = n.value == 10'000;
            quint64 &into = myriad ? myriads : done;
            const quint64 count = addCapped(addCapped(section, digit), myriad ? 0 : myriads);
            if (count == 0 && into != 0) // 万万, 亿亿: the unit multiplies
                into = multiplyCapped(into, n.value);
            else
                into = addCapped(into, multiplyCapped(count ? count : 1, n.value));
            if (!myriad)
                myriads = 0;
            section = digit = 0;
        }
    }
    Number number;
    number.value = addCapped(addCapped(done, myriads), addCapped(section, digit));
    return number;
}

struct Segment
{
    QStringView text; // empty for a number
    Number number;
    bool isNumber = false;
    bool isPart = false; // 上, 中 or 下 as 1, 2 or 3
    qsizetype begin = 0; // where it stands in the name
    qsizetype end = 0;
};

using Segments = QVarLengthArray<Segment, 8>;

// Runs of text and numbers, in order; a text run is never empty and never
// next to another.
void split(QStringView name, Segments &out)
{
    out.clear();
    const qsizetype size = name.size();
    qsizetype textStart = 0;
    const auto flushText = [&](qsizetype end) {
        if (end > textStart)
            out.append({ name.sliced(textStart, end - textStart), {}, false, false, textStart, end });
    };
    const auto codePointAt = [&](qsizetype i, qsizetype *units) -> char32_t {
        const QChar c = name.at(i);
        *units = 1;
        if (c.isHighSurrogate() && i + 1 < size && name.at(i + 1).isLowSurrogate()) {
            *units = 2;
            return QChar::surrogateToUcs4(c, name.at(i + 1));
        }
        return c.unicode();
    };
    for (qsizetype i = 0; i < size;) {
        qsizetype units;
        char32_t code = codePointAt(i, &units);
        if (QChar::category(code) == QChar::Number_DecimalDigit) {
            flushText(i);
            const qsizetype begin = i;
            DigitRun digits;
            while (QChar::category(code) == QChar::Number_DecimalDigit) {
                digits.add(QChar::digitValue(code));
                i += units;
                if (i == size)
                    break;
                code = codePointAt(i, &units);
            }
            out.append({ {}, digits.number(), true, false, begin, i });
            textStart = i;
            continue;
        }
        if (const int position = units == 1 ? partPosition(name, i) : 0) {
            flushText(i);
            Number number;
            number.value = quint64(position);
            out.append({ {}, number, true, true, i, i + 1 });
            textStart = ++i;
            continue;
        }
        if (units == 1 && chineseNumeral(name.at(i).unicode()).kind != ChineseNumeral::None) {
            qsizetype end = i + 1;
            while (end < size && chineseNumeral(name.at(end).unicode()).kind != ChineseNumeral::None)
                ++end;
            if (numeralIsNumber(name, i, end)) {
                flushText(i);
                out.append({ {}, chineseNumber(name.sliced(i, end - i)), true, false, i, end });
                textStart = end;
            }
            i = end;
            continue;
        }
        i += units;
    }
    flushText(size);
}

// Where a name stands in a book: its front matter (the blurb, the preface,
// the prologue), then everything else, then its back matter (the epilogue,
// the afterword, the extras). Each word in its group's order; a name is
// matter when it begins with the word (after brackets or spaces) and the word
// ends there: 序 and 序言 are the preface, 序列 is not. 番外 and 外传 begin
// longer words too: 番外篇, 番外一, 外传之二.
int bookPlace(QStringView name)
{
    struct Matter
    {
        const char16_t *word;
        int place;
        bool prefix;
    };
    // clang-format off
    static constexpr Matter Matters[] = {
        {u"内容简介", -7, false}, {u"內容簡介", -7, false}, {u"序", -6, false}, {u"序言", -5, false},
        {u"前言", -4, false}, {u"引子", -3, false}, {u"楔子", -2, false}, {u"序章", -1, false},
        {u"尾声", 1, false}, {u"尾聲", 1, false}, {u"后记", 2, false}, {u"後記", 2, false},
        {u"完本感言", 3, false}, {u"番外", 4, true}, {u"外传", 5, true}, {u"外傳", 5, true},
    };
    // clang-format on
    static constexpr char16_t Openers[] = u"（(【[〔《 ";
    qsizetype start = 0;
    while (start < name.size() && isOneOf(Openers, name.at(start)))
        ++start;
    const QStringView rest = name.sliced(start, stemEnd(name) - std::min(start, stemEnd(name)));
    int place = 0;
    qsizetype longest = 0;
    for (const Matter &m : Matters) {
        const QStringView word(m.word);
        if (word.size() <= longest || !rest.startsWith(word))
            continue;
        if (m.prefix || rest.size() == word.size() || !rest.at(word.size()).isLetter()) {
            place = m.place;
            longest = word.size();
        }
    }
    return place;
}

// A text run is collated with a "0" after it where a number follows, so that
// it meets a longer run as the number's first digit would ("a b" before "a1",
// as in whole names), and a number meets a text run as "0" would.
class CollatedText
{
public:
    CollatedText(const Segments &segments, qsizetype i)
    {
        const QStringView text = segments.at(i).text;
        m_chars.append(text.data(), text.size());
        if (i + 1 < segments.size())
            m_chars.append(QChar(u'0'));
    }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }
    QString toString() const { return view().toString(); }

private:
    QVarLengthArray<QChar, 96> m_chars;
};

constexpr QStringView NumberAsText = u"0";

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

NaturalComparator::NaturalComparator()
    // The interface is Chinese, and so are most names it lists: pinyin order
    // regardless of the system locale. Numbers are compared here, not by the
    // collator: alike on every platform, and in every form.
    : m_collator(QLocale(QLocale::Chinese, QLocale::China))
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

// Element by element: numbers by value, text runs by the collator, and a
// number against a text run as "0" against it, ahead of a run that collates
// equal to "0". Each kind alone is a strict weak order and their mix is one
// too, so the names' lexicographic order is one as well.
int NaturalComparator::compare(const QString &a, const QString &b) const
{
    // A book's front matter first, its back matter last: a key in front of the rest.
    if (const int place = bookPlace(a) - bookPlace(b))
        return sign(place);
    Segments sa, sb;
    split(a, sa);
    split(b, sb);
    const qsizetype n = std::min(sa.size(), sb.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Segment &x = sa.at(i);
        const Segment &y = sb.at(i);
        int c;
        if (x.isNumber && y.isNumber)
            c = compareNumbers(x.number, y.number);
        else if (!x.isNumber && !y.isNumber)
            c = collate(CollatedText(sa, i).view(), CollatedText(sb, i).view());
        else if (x.isNumber)
            c = collate(CollatedText(sb, i).view(), NumberAsText) < 0 ? 1 : -1;
        else
            c = collate(CollatedText(sa, i).view(), NumberAsText) < 0 ? -1 : 1;
        if (c != 0)
            return sign(c);
    }
    return sa.size() < sb.size() ? -1 : int(sa.size() > sb.size());
}

int naturalCompare(const QString &a, const QString &b)
{
    static const NaturalComparator comparator;
    return comparator.compare(a, b);
}

namespace {

// Each name as elements: a text run by the rank of its collated text among
// all the names' runs, a number by the rank of "0" and its value; compared
// as NaturalComparator::compare() compares them, without the collator.
class RankedNames
{
public:
    // collate: the comparator's collation, which only naturalOrder() may use.
    template <typename Collate> RankedNames(const QStringList &names, const Collate &collate);
    // Whether name a goes before name b.
    bool less(int a, int b) const;

private:
    struct Element
    {
        int rank;
        int big; // TextRun, SmallNumber or an index into m_bigs
        quint64 value;
    };
    enum { TextRun = -2, SmallNumber = -1 };

    void add(const Segments &segments);
    // Text ids become ranks: the collator is asked once per distinct text.
    template <typename Collate> void rankTexts(const Collate &collate);
    int compare(const Element &a, const Element &b) const;

    std::vector<Element> m_elements;
    std::vector<QByteArray> m_bigs;
    std::vector<std::pair<qsizetype, qsizetype>> m_spans; // per name: first element, count
    std::vector<int> m_places; // per name, as NaturalComparator::compare() puts it first
    QHash<QString, int> m_ids { { NumberAsText.toString(), 0 } };
    QStringList m_texts { NumberAsText.toString() };
};

template <typename Collate> RankedNames::RankedNames(const QStringList &names, const Collate &collate)
{
    m_spans.reserve(size_t(names.size()));
    m_places.reserve(size_t(names.size()));
    m_elements.reserve(size_t(names.size()) * 3);
    Segments segments;
    for (const QString &name : names) {
        split(name, segments);
        m_places.push_back(bookPlace(name));
        add(segments);
    }
    rankTexts(collate);
}

void RankedNames::add(const Segments &segments)
{
    m_spans.emplace_back(qsizetype(m_elements.size()), segments.size());
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const Segment &s = segments.at(i);
        if (!s.isNumber) {
            const QString text = CollatedText(segments, i).toString();
            auto it = m_ids.constFind(text);
            if (it == m_ids.constEnd()) {
                it = m_ids.insert(text, int(m_texts.size()));
                m_texts.append(text);
            }
            m_elements.push_back({ it.value(), TextRun, 0 });
        } else if (s.number.digits.isEmpty()) {
            m_elements.push_back({ 0, SmallNumber, s.number.value });
        } else {
            m_elements.push_back({ 0, int(m_bigs.size()), 0 });
            m_bigs.push_back(s.number.digits);
        }
    }
}

template <typename Collate> void RankedNames::rankTexts(const Collate &collate)
{
    std::vector<int> byText(size_t(m_texts.size()));
    std::iota(byText.begin(), byText.end(), 0);
    std::sort(byText.begin(), byText.end(),
              [&](int a, int b) { return collate(m_texts.at(a), m_texts.at(b)) < 0; });
    std::vector<int> rank(byText.size());
    for (size_t i = 1; i < byText.size(); ++i) {
        const bool same = collate(m_texts.at(byText[i - 1]), m_texts.at(byText[i])) == 0;
        rank[size_t(byText[i])] = rank[size_t(byText[i - 1])] + (same ? 0 : 1);
    }
    for (Element &e : m_elements)
        e.rank = rank[size_t(e.rank)];
}

int RankedNames::compare(const Element &a, const Element &b) const
{
    if (a.rank != b.rank)
        return a.rank < b.rank ? -1 : 1;
    if ((a.big == TextRun) != (b.big == TextRun))
        return a.big == TextRun ? 1 : -1;
    if (a.big == TextRun)
        return 0;
    Number x, y;
    x.value = a.value;
    y.value = b.value;
    if (a.big >= 0)
        x.digits = m_bigs[size_t(a.big)];
    if (b.big >= 0)
        y.digits = m_bigs[size_t(b.big)];
    return compareNumbers(x, y);
}

bool RankedNames::less(int a, int b) const
{
    if (m_places[size_t(a)] != m_places[size_t(b)])
        return m_places[size_t(a)] < m_places[size_t(b)];
    const auto [aFirst, aCount] = m_spans[size_t(a)];
    const auto [bFirst, bCount] = m_spans[size_t(b)];
    const qsizetype n = std::min(aCount, bCount);
    for (qsizetype i = 0; i < n; ++i) {
        if (const int c = compare(m_elements[size_t(aFirst + i)], m_elements[size_t(bFirst + i)]))
            return c < 0;
    }
    return aCount < bCount;
}

} // namespace

std::vector<int> naturalOrder(const QStringList &names)
{
    const NaturalComparator comparator;
    const RankedNames ranked(names, [&](QStringView a, QStringView b) { return comparator.collate(a, b); });
    std::vector<int> order(size_t(names.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ranked.less(a, b); });
    return order;
}

QList<NameNumber> numbersInName(QStringView name)
{
    Segments segments;
    split(name, segments);
    QList<NameNumber> numbers;
    for (const Segment &s : segments) {
        if (s.isNumber && s.number.digits.isEmpty() && s.number.value < MaxSmall)
            numbers.append({s.begin, s.end, s.number.value, s.isPart});
    }
    return numbers;
}
