/*
 * Fills in FileError, builds and recognises the names of temporary files, and holds the test
 * hooks. temporaryName() and isTemporaryName() share one mark, alphabet and random length, so
 * changing any of these also changes which leftovers removeStaleTemporaryFiles() finds.
 */
#include "BackendSupport.h"

#include "SystemCalls.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace FileIo {

namespace {

TestHooks s_hooks;

constexpr char16_t Letters[] = u"abcdefghijklmnopqrstuvwxyz0123456789";
constexpr int RandomLength = 6;
// ".第1章.txt.合并中-k3x9qa": a file manager showing hidden files tells
// what it is and which file it will become.
constexpr QStringView Mark = u".合并中-";

} // namespace

// The whole error is reset first, so nothing of an earlier failure remains; path must therefore
// not refer to error->path.
void setErrnoError(FileError *error, int code, FileError::Operation operation, const QString &path)
{
    *error = {};
    error->path = path;
    error->operation = operation;
    error->code = code;
    error->codeKind = FileError::CodeKind::Errno;
    error->systemText = qt_error_string(code);
}

void setKindError(FileError *error, FileKind kind, FileError::Operation operation, const QString &path)
{
    *error = {};
    error->path = path;
    error->operation = operation;
    error->kind = kind;
}

bool refuseUnusableName(const QString &path, FileError *error, FileError::Operation operation)
{
    if (nameIsUsable(path))
        return false;
    *error = {};
    error->path = path;
    error->operation = operation;
    error->unusableName = true;
    return true;
}

QString folderOf(const QString &path)
{
    return QFileInfo(path).path();
}

// room is in the unit nativeLength counts. In UTF-8 bytes the leading dot and the tail take 18, so
// with room 255 a name of 250 ASCII letters is cut to 237.
QString temporaryName(const QString &name, qsizetype room, qsizetype (*nativeLength)(const QString &))
{
    QString random;
    // std::size counts the closing null of Letters, hence the - 1: bounded(36) gives 0 to 35.
    for (int i = 0; i < RandomLength; ++i)
        random += QChar(Letters[QRandomGenerator::global()->bounded(int(std::size(Letters) - 1))]);
    const QString tail = Mark + random;
    QString kept = name;
    while (!kept.isEmpty() && nativeLength(u'.' + kept + tail) > room) {
        kept.chop(1);
        // When the low half of a surrogate pair has been cut off, its high half must go too.
        if (!kept.isEmpty() && kept.back().isHighSurrogate())
            kept.chop(1);
    }
    if (!kept.isEmpty())
        return u'.' + kept + tail;
    // Only where even that is too long: the shortest name that is still ours.
    return nativeLength(u'.' + tail) <= room ? u'.' + tail : u'.' + random;
}

bool isTemporaryName(const QString &name)
{
    const qsizetype mark = name.size() - RandomLength - Mark.size();
    // For the example above Mark, 19 units long, mark is 19 - 6 - 5 = 8. The range test comes
    // first because sliced() needs a position inside the name.
    if (mark < 1 || !name.startsWith(u'.') || QStringView(name).sliced(mark, Mark.size()) != Mark)
        return false;
    const QStringView random = QStringView(name).last(RandomLength);
    return std::all_of(random.begin(), random.end(), [](QChar c) {
        return std::find(std::begin(Letters), std::end(Letters) - 1, c.unicode()) != std::end(Letters) - 1;
    });
}

void removeStaleTemporaryFiles(const QString &folder)
{
    // Hidden is needed because these names begin with a dot. The pattern is loose;
    // isTemporaryName() then checks the exact form.
    const QDir dir(folder, u"*"_s + Mark + u"*"_s, QDir::NoSort, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : dir.entryList()) {
        if (isTemporaryName(name))
            System::removeIfStale(dir.filePath(name));
    }
}

// Gives 0 when no hook is set, otherwise the hook's own answer.
int injectedFailure(OutputCall::Kind kind, const QString &path, quint32 flags)
{
    return s_hooks.outputCall ? s_hooks.outputCall(OutputCall{kind, path, flags}) : 0;
}

const TestHooks &testHooks()
{
    return s_hooks;
}

void setTestHooks(const TestHooks &hooks)
{
    s_hooks = hooks;
}

} // namespace FileIo
