/*
 * Checks naturalCompare(), which compares two names, and naturalOrder(), which returns the indexes
 * of a list in sorted order. A table of expected orders is tried against every permutation of its
 * names. Two more tests take a shared pool of awkward names: one proves over all triples that the
 * comparison is fit for sorting, the other that the sorted order agrees with it. The last relies
 * on the second, since it looks at neighbours only.
 */
#include "NaturalSort.h"

#include "TestSupport.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Only the sign of a comparison has meaning; reduced to -1, 0 or 1, results can be checked for
// being opposites.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Turns the indexes from naturalOrder() back into names, so that a failure shows names.
QStringList ordered(const QStringList &names)
{
    QStringList out;
    for (const int i : naturalOrder(names))
        out.append(names.at(i));
    return out;
}

// One group per name, for rows without equal names.
QList<QStringList> singles(const QStringList &names)
{
    QList<QStringList> groups;
    for (const QString &name : names)
        groups.append({name});
    return groups;
}

// Chapter forms, words that hold numerals, and numbers too long for an integer.
const QStringList &pool()
{
    // The empty name is in the pool, and 序章 is in it twice, so identical strings are compared at
    // different positions too. Each name added makes the loop over triples longer by the cube.
    static const QStringList names = {
        u"第1章"_s, u"第１章"_s, u"第١章"_s, u"第5章"_s, u"第５章"_s, u"第13章"_s, u"第１３章"_s, u"第1٣章"_s,
        u"1a"_s, u"1A"_s, u"5"_s, u"1٣"_s, u"01"_s, u"序章"_s, u"附录"_s, u"Chapter 2"_s, u"chapter 10"_s, u""_s,
        u"a.txt"_s, u"a１b"_s, u"a2b"_s, u"第一章"_s, u"第十章.txt"_s, u"第十一章"_s, u"第10章.txt"_s,
        u"第一百零一章"_s, u"第廿一回"_s, u"第壹拾壹回"_s, u"卷一 第二章"_s, u"卷二 第一章"_s, u"卷1 第2章"_s,
        u"统一.txt"_s, u"一生.txt"_s, u"一.txt"_s, u"十.txt"_s, u"万"_s, u"第一〇章"_s, u"a b"_s, u"a1"_s,
        u"(1)"_s, u"第一亿亿亿章"_s, u"第九九九九九九九九九九九九九九九九九九九九章"_s,
        u"第99999999999999999999章"_s, u"第１00000000000000000000章"_s, u"章"_s, u"0"_s, u"⁰"_s,
        u"番外一"_s, u"番外十.txt"_s, u"番外"_s, u"外传三"_s, u"上卷"_s, u"下卷 第1章"_s, u"第1章（上）"_s,
        u"第1章（下）"_s, u"第1章 中.txt"_s, u"楔子"_s, u"序.txt"_s, u"序章"_s, u"后记.txt"_s, u"序列"_s,
        u"【楔子】"_s, u"天下"_s, u"下一章"_s,
    };
    return names;
}

} // namespace

class TestNaturalSort : public QObject
{
    Q_OBJECT

private slots:
    void order_sameForEveryInputOrder_data();
    void order_sameForEveryInputOrder();
    void compare_isStrictWeakOrder();
    void order_agreesWithCompare();
};

// Keep rows short: the test runs through every permutation. The longest here have seven names,
// which is 5040 orders; an eighth would make it 40320.
void TestNaturalSort::order_sameForEveryInputOrder_data()
{
    // Groups of equal names, in order; equal names keep the order they come in.
    QTest::addColumn<QList<QStringList>>("expected");
    // Wine's collator has no pinyin order; the numbers never need it.
    QTest::addColumn<bool>("needsPinyin");

    // Compared as plain text, 第13章 would come before 第5章.
    QTest::newRow("ascii digits") << singles({u"第1章"_s, u"第5章"_s, u"第13章"_s}) << false;
    QTest::newRow("full-width digits") << singles({u"第１章"_s, u"第５章"_s, u"第１３章"_s}) << false;
    // Digits of different scripts side by side form one number: 1٣ is 13, so it follows 5. In 1a
    // the letter ends the number at 1.
    QTest::newRow("arabic-indic digit after a letter") << singles({u"1a"_s, u"5"_s, u"1٣"_s}) << false;
    QTest::newRow("scripts mixed") << singles({u"第1章"_s, u"第２章"_s, u"第١٠章"_s, u"第１１章"_s, u"第12章"_s})
                                   << false;
    // These are the mathematical bold 1 and 0, two UTF-16 units each, so digits have to be read by
    // code point: 1, 3, 10.
    QTest::newRow("digits beyond the BMP")
            << singles({u"第\U0001D7CF章"_s, u"第3章"_s, u"第\U0001D7CF\U0001D7CE章"_s}) << false;

    QTest::newRow("Chinese numerals and digits")
            << singles({u"第一章"_s, u"第二章"_s, u"第3章"_s, u"第十章"_s, u"第十一章"_s, u"第二十章"_s,
                        u"第九十九章"_s})
            << false;
    // 零 only marks a skipped place: 一百零一 is 101 and 一百一十 is 110. 万 is 10^4 and 亿 is 10^8.
    QTest::newRow("hundreds and thousands")
            << singles({u"第九十九章.txt"_s, u"第一百章.txt"_s, u"第一百零一章.txt"_s, u"第一百一十章.txt"_s,
                        u"第一千零一章.txt"_s, u"第一万章.txt"_s, u"第一亿章.txt"_s})
            << false;
    QTest::newRow("回 in every form")
            << singles({u"第０３回"_s, u"第12回"_s, u"第廿一回"_s, u"第一百二十回"_s, u"第两百回"_s}) << false;
    // 廿, 卅 and 卌 are 20, 30 and 40, alone or with a unit after them, so the row reads 19, 20, 29,
    // 30, 31, 40, 50.
    QTest::newRow("colloquial tens")
            << singles({u"第十九回"_s, u"第廿回"_s, u"第廿九回"_s, u"第卅回"_s, u"第卅一回"_s, u"第卌回"_s,
                        u"第五十回"_s})
            << false;
    // 拾 and 佰 with no digit before them are 10 and 100; 壹萬 is 10000.
    QTest::newRow("financial and traditional forms")
            << singles({u"第壹回"_s, u"第貳回"_s, u"第參回"_s, u"第陸回"_s, u"第拾回"_s, u"第佰回"_s, u"第壹萬回"_s})
            << false;
    // The first number that differs decides: chapter 10 of volume 1 comes before chapter 1 of
    // volume 2.
    QTest::newRow("volumes and chapters")
            << singles({u"卷一 第二章"_s, u"卷一 第十章"_s, u"卷二 第一章"_s, u"卷十 第一章"_s}) << false;
    QTest::newRow("mixed forms")
            << singles({u"第1章.txt"_s, u"第二章.txt"_s, u"第３章.txt"_s, u"第肆章.txt"_s, u"第5章.txt"_s,
                        u"第十章.txt"_s, u"第11章.txt"_s})
            << false;
    // Without 十 or 百 the numerals are read by position: 一〇 is 10, 一一 is 11 and 二〇二三 is 2023.
    QTest::newRow("digit by digit") << singles({u"第九章"_s, u"第一〇章"_s, u"第一一章"_s, u"第二〇二三章"_s})
                                    << false;
    QTest::newRow("before a part of a book") << singles({u"一集.txt"_s, u"二集.txt"_s, u"十集.txt"_s, u"十一集.txt"_s})
                                             << false;
    QTest::newRow("the whole name a numeral")
            << singles({u"一.txt"_s, u"二.txt"_s, u"十.txt"_s, u"二十.txt"_s, u"一百"_s}) << false;
    // From 10^16 for 一亿亿 up to 10^21, which no 64-bit integer holds, so an overflow would spoil
    // the order.
    QTest::newRow("longer than an integer")
            << singles({u"第一亿亿章"_s, u"第9999999999999999999章"_s, u"第10000000000000000000章"_s,
                        u"第1000000000000000000000章"_s})
            << false;
    // A space sorts before a digit, a letter after: as if the number were one.
    QTest::newRow("text against a number") << singles({u"x 2.txt"_s, u"x1.txt"_s, u"x10.txt"_s, u"xa.txt"_s})
                                           << false;
    // Numerals inside words are text: 二月 (èr) and 一生 (yī) by pinyin, not as 2 and 1.
    QTest::newRow("words with numerals")
            << singles({u"第3章.txt"_s, u"二月.txt"_s, u"统一.txt"_s, u"万里.txt"_s, u"一生.txt"_s}) << true;
    // The word decides before the number: 番外十 comes before 外传三.
    QTest::newRow("numbered extras")
            << singles({u"番外一.txt"_s, u"番外二.txt"_s, u"番外十.txt"_s, u"外传三.txt"_s, u"外传十二.txt"_s})
            << false;
    QTest::newRow("parts of a volume") << singles({u"上卷.txt"_s, u"中卷.txt"_s, u"下卷.txt"_s}) << false;
    // The chapter's number goes first, then the part, whether it stands in brackets, after a space
    // or right behind 章.
    QTest::newRow("parts of a chapter")
            << singles({u"第1章（上）.txt"_s, u"第1章（中）.txt"_s, u"第1章（下）.txt"_s, u"第2章 上.txt"_s,
                        u"第2章 下.txt"_s, u"第3章上.txt"_s})
            << false;
    // As parts, 中 would come before 下; as words, pinyin puts xià before zhōng.
    QTest::newRow("上 中 下 inside words") << singles({u"下山.txt"_s, u"中原.txt"_s}) << true;
    QTest::newRow("front matter, chapters, back matter")
            << singles({u"内容简介.txt"_s, u"楔子.txt"_s, u"第1章.txt"_s, u"第2章.txt"_s, u"尾声.txt"_s,
                        u"后记.txt"_s, u"番外一.txt"_s})
            << false;
    // These words have a fixed order of their own, so no pinyin is needed. 序章 still counts as one
    // with a title after a space.
    QTest::newRow("front matter in order")
            << singles({u"内容简介.txt"_s, u"序.txt"_s, u"序言.txt"_s, u"前言.txt"_s, u"引子.txt"_s, u"楔子.txt"_s,
                        u"序章 初遇.txt"_s})
            << false;
    QTest::newRow("back matter in order")
            << singles({u"第9章.txt"_s, u"尾声.txt"_s, u"后记.txt"_s, u"完本感言.txt"_s, u"番外一.txt"_s,
                        u"番外篇 相遇.txt"_s, u"外传.txt"_s})
            << false;
    QTest::newRow("matter in brackets") << singles({u"【楔子】.txt"_s, u"第1章.txt"_s, u"（番外）重逢.txt"_s}) << false;
    // 序列 and 后记本 begin with a word of the lists but are other words.
    QTest::newRow("matter words inside other words")
            << singles({u"前言.txt"_s, u"第1章.txt"_s, u"后记本.txt"_s, u"序列.txt"_s, u"后记.txt"_s}) << true;
    // Five ways to write 1 are one group: they must come out in whatever order they went in, ahead
    // of both forms of 2.
    QTest::newRow("equal numbers")
            << QList<QStringList>{{u"第1章.txt"_s, u"第一章.txt"_s, u"第01章.txt"_s, u"第１章.txt"_s, u"第壹章.txt"_s},
                                  {u"第2章.txt"_s, u"第二章.txt"_s}}
            << false;
    QTest::newRow("equal but for case")
            << QList<QStringList>{{u"Chapter 1.txt"_s, u"chapter 1.txt"_s, u"CHAPTER 01.txt"_s}, {u"Chapter 2.txt"_s}}
            << false;
}

void TestNaturalSort::order_sameForEveryInputOrder()
{
    QFETCH(QList<QStringList>, expected);
    QFETCH(bool, needsPinyin);
    if (needsPinyin && runningUnderWine())
        QSKIP("Wine's CompareStringEx has no pinyin order for zh-CN (Windows has)");
    QStringList input;
    for (const QStringList &group : expected)
        input += group;
    // std::next_permutation reaches every order only when it starts from the ascending one.
    std::sort(input.begin(), input.end());
    do {
        QStringList want;
        for (QStringList group : expected) {
            // Equal names are expected in the order this permutation has them. indexOf() can tell
            // them apart because no name occurs twice in a row of the table.
            std::sort(group.begin(), group.end(),
                      [&](const QString &a, const QString &b) { return input.indexOf(a) < input.indexOf(b); });
            want += group;
        }
        QCOMPARE(ordered(input), want);
    } while (std::next_permutation(input.begin(), input.end()));
}

// Sorting needs a strict weak order; a comparison that is not one lets a sort
// return any order, and some sort implementations read past the range.
void TestNaturalSort::compare_isStrictWeakOrder()
{
    const QStringList &names = pool();
    const qsizetype n = names.size();
    // Row a, column b holds the sign for that pair. Filling the table first takes n * n
    // comparisons, where calling naturalCompare() in the triple loop would take n * n * n.
    std::vector<int> signs(size_t(n * n));
    const auto at = [&](qsizetype a, qsizetype b) { return signs[size_t(a * n + b)]; };
    for (qsizetype a = 0; a < n; ++a) {
        for (qsizetype b = 0; b < n; ++b)
            signs[size_t(a * n + b)] = sign(naturalCompare(names.at(a), names.at(b)));
    }
    for (qsizetype a = 0; a < n; ++a) {
        QCOMPARE(at(a, a), 0);
        for (qsizetype b = 0; b < n; ++b) {
            const int ab = at(a, b);
            // Swapping the two names must flip the sign; if both came out less, a sort could place
            // them either way.
            QVERIFY2(ab == -at(b, a), qPrintable(names.at(a) + u" / "_s + names.at(b)));
            for (qsizetype c = 0; c < n; ++c) {
                const int bc = at(b, c);
                const int ac = at(a, c);
                const QString abc = names.at(a) + u", "_s + names.at(b) + u", "_s + names.at(c);
                // Less is transitive, and so is being equal.
                if (ab < 0 && bc < 0)
                    QVERIFY2(ac < 0, qPrintable(u"< "_s + abc));
                // Equality has to carry over as well: if a ties with b and b with c, but a is less
                // than c, there are no groups of equal names to keep in order.
                if (ab == 0 && bc == 0)
                    QVERIFY2(ac == 0, qPrintable(u"= "_s + abc));
                if ((ab == 0 && bc < 0) || (ab < 0 && bc == 0))
                    QVERIFY2(ac < 0, qPrintable(u"≤ "_s + abc));
            }
        }
    }
}

// Sorting many names compares keys made once per name; they must order as a
// comparison of the names does, and keep equal names in their order.
void TestNaturalSort::order_agreesWithCompare()
{
    QStringList names = pool();
    // The second round has the pool reversed, so equal names arrive the other way round and must
    // come out that way too.
    for (int round = 0; round < 2; ++round) {
        const std::vector<int> order = naturalOrder(names);
        QCOMPARE(qsizetype(order.size()), names.size());
        for (size_t i = 1; i < order.size(); ++i) {
            const QString &a = names.at(order[i - 1]);
            const QString &b = names.at(order[i]);
            const int c = naturalCompare(a, b);
            // Neighbours are enough, as the comparison is transitive. Ties need rising indexes, so
            // no index can occur twice, and with the size checked above none is left out.
            QVERIFY2(c < 0 || (c == 0 && order[i - 1] < order[i]), qPrintable(a + u" then "_s + b));
        }
        std::reverse(names.begin(), names.end());
    }
}

QTEST_GUILESS_MAIN(TestNaturalSort)
#include "tst_naturalsort.moc"
