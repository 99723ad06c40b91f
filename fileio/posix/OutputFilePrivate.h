#pragma once

#include "FileIo.h"

#include <sys/types.h>

namespace FileIo {

// The POSIX back end's side of the output; what both back ends do alike is
// in OutputFile.cpp.
class OutputFile::Private
{
public:
    ~Private() { closeQuietly(); }

    bool resolve(const QString &path, FileError *error);
    bool create(FileError *error);
    // Closes the temporary file before it takes the target's name.
    bool close(FileError *error);
    void closeQuietly();

    QString target;
    QString tempPath;
    int fd = -1;
    bool targetExists = false;
    bool committed = false;
    // The replaced file's permissions and owner, for the new one.
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};

} // namespace FileIo
