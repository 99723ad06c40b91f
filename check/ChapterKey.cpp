#include "ChapterKey.h"

#include "NaturalSort.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace {

bool isOneOf(QStringView set, QChar c)
{
    return set.contains(c);
}

constexpr QStringView ChapterWords = u"章回节節话話幕";
constexpr QStringView VolumeWords = u"卷部集册冊";

qsizetype stemLength(QStringView name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot <= 0 ? name.size() : dot;
}

QChar charAt(QStringView name, qsizetype i)
{
    return i >= 0 && i < name.size() ? name.at(i) : QChar();
}

bool countsVolume(QStringView name, const NameNumber &n)
{
    return isOneOf(VolumeWords, charAt(name, n.end)) || charAt(name, n.begin - 1) == u'卷';
}

bool followsExtra(QStringView name, const NameNumber &n)
{
    const QStringView before = name.first(n.begin);
    return before.endsWith(u"番外") || before.endsWith(u"外传") || before.endsWith(u"外傳");
}

// The chapter's number among the name's: the one a chapter word follows
// (第3章, 12回), else one after 第 or a word for the extras (第3, 番外三), else
// the last that counts no volume (卷一 001, 斗罗2 123), else a volume's when
// the files are volumes (第一卷, 第二卷). -1 when there is none.
qsizetype chapterIndex(QStringView name, const QList<NameNumber> &numbers)
{
    const auto find = [&](auto test) -> qsizetype {
        for (qsizetype i = 0; i < numbers.size(); ++i) {
            if (!numbers.at(i).isPart && test(numbers.at(i)))
                return i;
        }
        return -1;
    };
    qsizetype i = find([&](const NameNumber &n) { return isOneOf(ChapterWords, charAt(name, n.end)); });
    if (i < 0)
        i = find([&](const NameNumber &n) {
            return (charAt(name, n.begin - 1) == u'第' && !countsVolume(name, n)) || followsExtra(name, n);
        });
    for (qsizetype j = numbers.size() - 1; i < 0 && j >= 0; --j) {
        if (!numbers.at(j).isPart && !countsVolume(name, numbers.at(j)))
            i = j;
    }
    if (i < 0)
        i = find([](const NameNumber &) { return true; });
    return i;
}

// The text before the chapter's number as a key: letters case folded and
// volumes' numbers by value; spaces, punctuation and other numbers (a running
// index in front, 0001_第一章) do not count.
QString seriesText(QStringView name, const QList<NameNumber> &numbers, qsizetype chapter)
{
    QString series;
    qsizetype at = 0;
    for (qsizetype i = 0; i <= chapter; ++i) {
        const NameNumber &n = numbers.at(i);
        for (const QChar c : name.sliced(at, n.begin - at)) {
            if (c.isLetterOrNumber())
                series.append(c.toCaseFolded());
        }
        if (i < chapter && (countsVolume(name, n) || n.isPart))
            series += u'\x1f' + QString::number(n.value) + u'\x1f';
        at = n.end;
    }
    return series;
}

} // namespace

ChapterKey chapterKey(QStringView name, const QString &folder)
{
    ChapterKey key;
    const QStringView stem = name.first(stemLength(name));
    const QList<NameNumber> numbers = numbersInName(stem);
    const qsizetype chapter = chapterIndex(stem, numbers);
    if (chapter < 0)
        return key;
    const NameNumber &n = numbers.at(chapter);
    key.numbered = true;
    key.number = n.value;
    key.series = folder + u'\x1e' + seriesText(stem, numbers, chapter);
    if (chapter + 1 < numbers.size() && numbers.at(chapter + 1).isPart)
        key.part = numbers.at(chapter + 1).value;
    if (charAt(stem, n.begin - 1) == u'第')
        key.before = u"第"_s;
    else if (followsExtra(stem, n))
        key.before = stem.sliced(n.begin - 2, 2).toString();
    if (isOneOf(ChapterWords, charAt(stem, n.end)) || isOneOf(VolumeWords, charAt(stem, n.end)))
        key.after = stem.at(n.end);
    return key;
}
