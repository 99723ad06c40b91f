#pragma once

#include "FileIo.h"

#include <memory>

namespace FileIo {

// The output's state as both back ends keep it; what each keeps of its own
// (a descriptor, a QFile) is its Native, defined with the back end.
class OutputFile::Private
{
public:
    Private();
    ~Private(); // closes the temporary file, without removing it

    bool resolve(const QString &path, FileError *error);
    bool create(FileError *error);
    // Closes the temporary file before it takes the target's name.
    bool close(FileError *error);
    void closeQuietly();

    QString target;
    QString tempPath;
    bool targetExists = false;
    bool committed = false;

    struct Native;
    std::unique_ptr<Native> native;
};

} // namespace FileIo
