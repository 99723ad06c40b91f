/*
 * Turns a BookFinding into one translated sentence. finding picks the wording by kind and takes
 * file names by row from names, while rowNames and numberText build the pieces. It keeps no state,
 * so the same finding and names give the same text within one language.
 */
#include "CheckTexts.h"

#include "FileListTexts.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &name)
{
    return u"“"_s + name + u"”"_s;
}

// The names in the order of f.rows, as in “a”、“b”. A row outside names yields empty quotes,
// because QStringList::value returns an empty string there.
QString rowNames(const BookFinding &f, const QStringList &names)
{
    QStringList quotedNames;
    for (const int row : f.rows)
        quotedNames.append(quoted(names.value(row)));
    return quotedNames.join(u"、"_s);
}

// 第3章, 番外2; a number the names write alone is "编号 3".
QString numberText(const BookFinding &f, quint64 number)
{
    if (f.before.isEmpty() && f.after.isEmpty())
        return CheckTexts::tr("编号 %1").arg(number);
    return f.before + QString::number(number) + f.after;
}

} // namespace

QString CheckTexts::finding(const BookFinding &f, const QStringList &names)
{
    const QString first = quoted(names.value(f.rows.value(0)));
    using Kind = BookFinding::Kind;
    switch (f.kind) {
    case Kind::MissingChapters: {
        const QString between = quoted(names.value(f.rows.value(0))) + tr("与") + quoted(names.value(f.rows.value(1)));
        if (f.first == f.last)
            return tr("缺少%1：在%2之间").arg(numberText(f, f.first), between);
        // Both ends count as missing: first 3 and last 5 give 3 chapters. The file names are
        // filled in last, so a %1 inside a name is not taken for a placeholder.
        return tr("缺少%1至%2（共%3个）：在%4之间")
            .arg(numberText(f, f.first), numberText(f, f.last))
            .arg(f.last - f.first + 1)
            .arg(between);
    }
    case Kind::SameNumber:
        return tr("%1都是%2").arg(rowNames(f, names), numberText(f, f.first));
    case Kind::SameBytes:
        return tr("内容完全相同：%1").arg(rowNames(f, names));
    case Kind::SameText:
        return tr("文字相同，只是编码不同：%1").arg(rowNames(f, names));
    case Kind::Empty:
        return tr("%1是空文件").arg(first);
    case Kind::NoText:
        return tr("%1只有空白，没有文字").arg(first);
    case Kind::TitleRepeated:
        return tr("%1的第一行就是标题，合并时不再插入文件名").arg(first);
    case Kind::GuessedEncoding:
        return tr("%1文字太少，编码只是推测（可能是%2），转换可能出错；可以用右键菜单的“编码”指定")
            .arg(first, FileListTexts::encodingName(f.encoding));
    case Kind::Unreadable:
        return tr("%1无法读取").arg(first);
    }
    return {};
}

QString CheckTexts::summary(int findings)
{
    return tr("发现 %1 处问题：").arg(findings);
}
