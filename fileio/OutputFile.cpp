// What both back ends do alike with the output: the order that makes a
// merge's result safe (written, synced, renamed, the name made durable) and
// the temporary file's removal on every other way out.
#include "BackendSupport.h"
#include "OutputFilePrivate.h"
#include "SystemCalls.h"

#include <QFile>

namespace FileIo {

OutputFile::OutputFile()
    : d(std::make_unique<Private>())
{ }

OutputFile::~OutputFile()
{
    d->closeQuietly();
    if (!d->committed && !d->tempPath.isEmpty())
        QFile::remove(d->tempPath);
}

bool OutputFile::resolve(const QString &path, FileError *error)
{
    return !refuseUnusableName(path, error, FileError::Operation::Resolve) && d->resolve(path, error);
}

bool OutputFile::create(FileError *error)
{
    // Before ours exists, so that ours is never among them.
    removeStaleTemporaryFiles(folderOf(d->target));
    return d->create(error);
}

bool OutputFile::commit(FileError *error)
{
    if (!d->close(error) || !System::replaceFile(d->tempPath, d->target, error))
        return false;
    d->committed = true;
    // The data was on the disk before it took the name; the name itself is
    // only once the folder is, or a power cut can take a new output's name.
    return System::syncFolder(folderOf(d->target), error);
}

} // namespace FileIo
