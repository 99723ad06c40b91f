// The name comparison is a strict weak order, and the natural order of
// distinct names does not depend on the order they come in.
#include "FuzzSupport.h"
#include "NaturalSort.h"

#include <algorithm>

namespace {

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QStringList names = text.split(u'\n');
    if (names.size() > 8)
        names.resize(8);

    for (const QString &a : names) {
        FUZZ_CHECK(naturalCompare(a, a) == 0);
        for (const QString &b : names) {
            const int ab = sign(naturalCompare(a, b));
            FUZZ_CHECK(ab == -sign(naturalCompare(b, a)));
            for (const QString &c : names) {
                const int bc = sign(naturalCompare(b, c));
                const int ac = sign(naturalCompare(a, c));
                if (ab <= 0 && bc <= 0)
                    FUZZ_CHECK(ac <= 0 && (ac < 0 || (ab == 0 && bc == 0)));
            }
        }
    }

    names.removeDuplicates();
    auto ordered = [](const QStringList &list) {
        QStringList out;
        for (const int i : naturalOrder(list))
            out.append(list.at(i));
        return out;
    };
    // Distinct names that compare equal may keep either order; the rest may not.
    const QStringList forward = ordered(names);
    QStringList reversed = names;
    std::reverse(reversed.begin(), reversed.end());
    const QStringList backward = ordered(reversed);
    for (qsizetype i = 0; i < forward.size(); ++i)
        FUZZ_CHECK(naturalCompare(forward.at(i), backward.at(i)) == 0);
    for (qsizetype i = 1; i < forward.size(); ++i)
        FUZZ_CHECK(naturalCompare(forward.at(i - 1), forward.at(i)) <= 0);
    return 0;
}
