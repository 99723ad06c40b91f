#pragma once

#include "FileIo.h"

// What the back ends share; not for callers of FileIo.
namespace FileIo {

// An error from an errno value, with the system's wording.
void setErrnoError(FileError *error, int code, FileError::Operation operation, const QString &path = QString());
// An error for a path that names no plain file.
void setKindError(FileError *error, FileKind kind, FileError::Operation operation, const QString &path);
// For a name that cannot stand for its file: true, with the error set.
bool refuseUnusableName(const QString &path, FileError *error, FileError::Operation operation);
// The folder a path is in ("." for a bare name), worked out from the string.
QString folderOf(const QString &path);

// The temporary file's name for a target called name: hidden, recognisable,
// random, and at most room long as nativeLength counts (the target's name is
// cut short where needed, so that it fits wherever the target fits).
QString temporaryName(const QString &name, qsizetype room, qsizetype (*nativeLength)(const QString &));
// Whether name is one temporaryName() makes in a form no other program's file
// takes by chance (all but the shortest, which only names too long to leave
// room for our mark get).
bool isTemporaryName(const QString &name);
// Removes what killed merges left in folder: files named as ours that no
// running merge holds (System::removeIfStale() decides each).
void removeStaleTemporaryFiles(const QString &folder);

// What the test hook says of a call about to be made: 0 to make it, else the
// code it fails with.
int injectedFailure(OutputCall::Kind kind, const QString &path, quint32 flags = 0);

const TestHooks &testHooks();

} // namespace FileIo
