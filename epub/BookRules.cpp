/*
 * Decides from paths, file names and first lines how text files become a book. chapterStart picks
 * a title by asking isOnlyNumber about the name and readsLikeHeading about the line, and uses
 * sameTitle to tell whether the line repeats the name. bookLayout and bookFolderName both reduce
 * paths to folders ending in "/" and compare them with their longest common folder. Nothing is
 * kept between calls.
 */
#include "BookRules.h"

#include "ChineseNumerals.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

bool isNumberCharacter(QChar c)
{
    return c.isDigit() || isChineseNumeral(c.unicode());
}

bool isOneOf(QChar c, const char16_t *set, std::size_t size)
{
    return std::char_traits<char16_t>::find(set, size, c.unicode()) != nullptr;
}

// Where the run of number characters from `from` ends.
qsizetype numberEnd(QStringView s, qsizetype from)
{
    while (from < s.size() && isNumberCharacter(s[from]))
        ++from;
    return from;
}

bool isSeparator(QChar c)
{
    return c.isSpace() || c.isPunct() || c == u'\u3000';
}

// 第十二章, 第3回, and 卷二, 章三 (the counting word first).
bool startsWithCountedPart(QStringView s)
{
    if (s.isEmpty() || !isOneOf(s[0], CountingPrefixes, std::size(CountingPrefixes) - 1))
        return false;
    const qsizetype end = numberEnd(s, 1);
    if (end == 1)
        return false;
    // 第 needs a part word right after the number; any other prefix needs the line's end or a
    // separator there, so 卷二 passes but 卷二 run on into other text does not.
    if (s[0] == u'第')
        return end < s.size() && isOneOf(s[end], BookPartWords, std::size(BookPartWords) - 1);
    return end == s.size() || isSeparator(s[end]);
}

bool startsWithNamedPart(QStringView s)
{
    static const char16_t *const Names[] = { u"序章", u"序言", u"序幕", u"楔子", u"引子", u"前言", u"尾声", u"尾聲",
        u"后记", u"後記", u"番外", u"终章", u"終章", u"完本感言", u"序" };
    for (const char16_t *name : Names) {
        const QStringView word(name);
        // The separator test keeps ordinary words out: 序 alone or with a space after it matches,
        // 序列 does not.
        if (s.startsWith(word) && (s.size() == word.size() || isSeparator(s[word.size()])))
            return true;
    }
    return false;
}

// "001 出发", "12、归来", "7", "Chapter 3".
bool startsWithNumber(QStringView s)
{
    static const QString Chapter = QStringLiteral("chapter");
    if (s.startsWith(Chapter, Qt::CaseInsensitive)) {
        const QStringView rest = s.mid(Chapter.size()).trimmed();
        return !rest.isEmpty() && rest[0].isDigit();
    }
    qsizetype end = 0;
    while (end < s.size() && s[end].isDigit())
        ++end;
    // "12、归来" stops at 2, on a separator, and passes; "3个人" stops at 1, on a letter, and fails.
    return end > 0 && (end == s.size() || isSeparator(s[end]));
}

QString titleKey(QStringView title)
{
    // Compatibility form turns full-width letters and digits into half-width ones and U+3000 into
    // a plain space, so １２ and 12 give one key.
    const QString folded = title.toString().normalized(QString::NormalizationForm_KC).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    for (const QChar c : folded) {
        if (!c.isSpace() && !c.isPunct())
            key.append(c);
    }
    return key;
}

QString folderOf(const QString &path)
{
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
    const qsizetype slash = clean.lastIndexOf(u'/');
    return slash < 0 ? QString() : clean.left(slash + 1);
}

// The longest folder (ending in "/") that holds every one of folders.
QString commonFolder(const QStringList &folders)
{
    QString common = folders.value(0);
    for (const QString &f : folders) {
        qsizetype n = 0;
        const qsizetype most = std::min(common.size(), f.size());
        while (n < most && common[n] == f[n])
            ++n;
        // Cut back to the last "/" within the matching part, so that half a name is not kept:
        // "a/vol1/" and "a/vol2/" agree on 5 characters, the slash is at 1, and "a/" remains. With
        // n at 0, a start of -1 would search from the end, hence the separate case.
        common.truncate(n == 0 ? 0 : common.lastIndexOf(u'/', n - 1) + 1);
    }
    return common;
}

QString folderName(const QString &folder)
{
    const QStringView inner = QStringView(folder).chopped(1);
    return inner.mid(inner.lastIndexOf(u'/') + 1).toString();
}

} // namespace

bool isOnlyNumber(QStringView name)
{
    const QStringView s = name.trimmed();
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), isNumberCharacter);
}

bool readsLikeHeading(QStringView line)
{
    const QStringView s = line.trimmed();
    if (s.isEmpty() || s.size() > 50 || s.endsWith(u'。'))
        return false;
    return startsWithCountedPart(s) || startsWithNamedPart(s) || startsWithNumber(s);
}

bool sameTitle(QStringView a, QStringView b)
{
    const QString key = titleKey(a);
    // Titles of nothing but spaces and punctuation have an empty key and match nothing, not even
    // each other.
    return !key.isEmpty() && key == titleKey(b);
}

ChapterStart chapterStart(QStringView nameTitle, QStringView firstLine)
{
    const QStringView line = firstLine.trimmed();
    if (isOnlyNumber(nameTitle) && readsLikeHeading(line))
        return { line.toString(), true };
    return { nameTitle.toString(), sameTitle(nameTitle, line) };
}

BookLayout bookLayout(const QStringList &paths)
{
    QStringList folders;
    folders.reserve(paths.size());
    for (const QString &p : paths)
        folders.append(folderOf(p));
    const QString common = commonFolder(folders);

    BookLayout layout;
    layout.volumeOf.fill(-1, paths.size());
    QSet<QString> below(folders.cbegin(), folders.cend());
    below.remove(common);
    // One folder below the common one, beside loose files, is not enough for volumes; volumeOf
    // then stays -1 throughout.
    if (below.size() < 2)
        return layout;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        if (folders[i] == common)
            continue;
        // The comparison is with the previous file alone, so folders A, A, B, A give volumes 0, 0,
        // 1, 2, with A named twice.
        if (i == 0 || folders[i] != folders[i - 1])
            layout.volumeNames.append(folderName(folders[i]));
        layout.volumeOf[i] = int(layout.volumeNames.size() - 1);
    }
    return layout;
}

QString bookFolderName(const QStringList &paths)
{
    QStringList folders;
    for (const QString &p : paths)
        folders.append(folderOf(p));
    const QString common = commonFolder(folders);
    return common.size() > 1 ? folderName(common) : QString();
}
