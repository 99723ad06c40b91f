#pragma once

#include "FileIo.h"

#include <QFile>

#include <memory>

namespace FileIo {

// The generic back end's side of the output; what both back ends do alike is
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
    std::unique_ptr<QFile> file;
    bool targetExists = false;
    bool committed = false;
    QFileDevice::Permissions permissions; // the replaced file's, for the new one
};

} // namespace FileIo
