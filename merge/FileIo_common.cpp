#include "FileIo.h"

#include <QFileInfo>
#include <QRandomGenerator>

using namespace Qt::StringLiterals;

namespace FileIo {

void SetSystemError(Error *error, int code)
{
    *error = {};
    error->code = code;
    error->text = qt_error_string(code);
}

void SetKindError(Error *error, FileKind kind)
{
    *error = {};
    error->kind = kind;
}

bool RefuseUnusableName(const QString &path, Error *error)
{
    if (NameIsUsable(path))
        return false;
    *error = {};
    error->unusableName = true;
    return true;
}

QString FolderOf(const QString &path)
{
    return QFileInfo(path).path();
}

QString TemporaryName(const QString &name, qsizetype room, qsizetype (*nativeLength)(const QString &))
{
    static constexpr char16_t Letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QChar(Letters[QRandomGenerator::global()->bounded(int(std::size(Letters) - 1))]);
    // ".第1章.txt.合并中-k3x9qa": a file manager showing hidden files tells
    // what it is and which file it will become.
    const QString tail = u".合并中-"_s + random;
    QString kept = name;
    while (!kept.isEmpty() && nativeLength(u'.' + kept + tail) > room) {
        kept.chop(1);
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    if (!kept.isEmpty())
        return u'.' + kept + tail;
    // Only where even that is too long: the shortest name that is still ours.
    return nativeLength(u'.' + tail) <= room ? u'.' + tail : u'.' + random;
}

} // namespace FileIo
