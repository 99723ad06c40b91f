#include "NaturalSort.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

QStringList ordered(const QStringList &names)
{
    QStringList out;
    for (const int i : naturalOrder(names))
        out.append(names.at(i));
    return out;
}

} // namespace

class TestNaturalSort : public QObject
{
    Q_OBJECT

private slots:
    void order_sameForEveryInputOrder_data();
    void order_sameForEveryInputOrder();
    void compare_isStrictWeakOrder();
};

void TestNaturalSort::order_sameForEveryInputOrder_data()
{
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("ascii digits") << QStringList{u"第1章"_s, u"第5章"_s, u"第13章"_s};
    QTest::newRow("full-width digits") << QStringList{u"第１章"_s, u"第５章"_s, u"第１３章"_s};
    QTest::newRow("arabic-indic digit after a letter") << QStringList{u"1a"_s, u"5"_s, u"1٣"_s};
    QTest::newRow("scripts mixed") << QStringList{u"第1章"_s, u"第２章"_s, u"第١٠章"_s, u"第１１章"_s, u"第12章"_s};
    QTest::newRow("digits beyond the BMP") << QStringList{u"第\U0001D7CF章"_s, u"第3章"_s, u"第\U0001D7CF\U0001D7CE章"_s};
}

void TestNaturalSort::order_sameForEveryInputOrder()
{
    QFETCH(QStringList, expected);
    QStringList input = expected;
    std::sort(input.begin(), input.end());
    do {
        QCOMPARE(ordered(input), expected);
    } while (std::next_permutation(input.begin(), input.end()));
}

// Sorting needs a strict weak order; a comparison that is not one lets a sort
// return any order, and some sort implementations read past the range.
void TestNaturalSort::compare_isStrictWeakOrder()
{
    const QStringList names = {
        u"第1章"_s, u"第１章"_s, u"第١章"_s, u"第5章"_s, u"第５章"_s, u"第13章"_s, u"第１３章"_s, u"第1٣章"_s,
        u"1a"_s,    u"1A"_s,     u"5"_s,     u"1٣"_s,   u"01"_s,    u"序章"_s,   u"附录"_s,     u"Chapter 2"_s,
        u"chapter 10"_s, u""_s,  u"a.txt"_s, u"a１b"_s, u"a2b"_s,
    };
    for (const QString &a : names) {
        QCOMPARE(naturalCompare(a, a), 0);
        for (const QString &b : names) {
            const int ab = sign(naturalCompare(a, b));
            QVERIFY2(ab == -sign(naturalCompare(b, a)), qPrintable(a + u" / "_s + b));
            for (const QString &c : names) {
                const int bc = sign(naturalCompare(b, c));
                const int ac = sign(naturalCompare(a, c));
                // Less is transitive, and so is being equal.
                if (ab < 0 && bc < 0)
                    QVERIFY2(ac < 0, qPrintable(a + u" < "_s + b + u" < "_s + c));
                if (ab == 0 && bc == 0)
                    QVERIFY2(ac == 0, qPrintable(a + u" = "_s + b + u" = "_s + c));
                if ((ab == 0 && bc < 0) || (ab < 0 && bc == 0))
                    QVERIFY2(ac < 0, qPrintable(a + u" ≤ "_s + b + u" ≤ "_s + c));
            }
        }
    }
}

QTEST_GUILESS_MAIN(TestNaturalSort)
#include "tst_naturalsort.moc"
