#include "Wildcards.h"

#include "PathRules.h"

#include <QDir>

#include <algorithm>

bool hasWildcards(QStringView argument)
{
    return argument.contains(u'*') || argument.contains(u'?');
}

bool wildcardMatches(QStringView pattern, QStringView name)
{
    // Whole characters, so that ? takes a character outside the BMP as one.
    const QList<uint> p = pattern.toString().toCaseFolded().toUcs4();
    const QList<uint> n = name.toString().toCaseFolded().toUcs4();
    // Greedy, going back to the last * on a mismatch: linear for one *, and
    // never worse than the product of the lengths.
    qsizetype pi = 0, ni = 0, star = -1, resume = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p.at(pi) == u'?' || p.at(pi) == n.at(ni))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p.at(pi) == u'*') {
            star = pi++;
            resume = ni;
        } else if (star >= 0) {
            pi = star + 1;
            ni = ++resume;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p.at(pi) == u'*')
        ++pi;
    return pi == p.size();
}

QStringList wildcardMatchesOf(const QString &pattern)
{
    const QString name = fileNamePart(pattern);
    const QString folderPart = pattern.left(pattern.size() - name.size());
    const QDir folder(folderPart.isEmpty() ? QStringLiteral(".") : folderPart);
    QStringList names = folder.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    names.removeIf([&name](const QString &candidate) { return !wildcardMatches(name, candidate); });
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    for (QString &match : names)
        match.prepend(folderPart);
    return names;
}
