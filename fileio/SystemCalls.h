#pragma once

#include "FileIo.h"

class QFileDevice;

// The calls each system makes its own way, one file per system: posix/
// and windows/. The POSIX back end uses the first group; the generic
// back end all of them.
namespace FileIo::System {

// Opens path for reading without waiting (a pipe put in a file's place
// cannot hang it): a descriptor, or -1 with the error set, which then also
// names what the path is where that is no plain file.
int openForReading(const QString &path, FileError *error);
// Whether the file open at fd, opened as path, is a regular file: then its
// size, else the error saying what it is.
bool checkOpenFile(int fd, const QString &path, qint64 *size, FileError *error);
// What path names, without opening it for reading; Missing when that cannot be told.
FileKind kindOfPath(const QString &path);
// Renames from over to, replacing it; from is unhidden first. On Windows the
// rename is on the disk when this returns.
bool replaceFile(const QString &from, const QString &to, FileError *error);
// Makes the names in folder durable, after a rename into it (POSIX; Windows'
// rename did that already). A folder that cannot be opened to be synced (one
// we may write but not read) or a file system that cannot sync is no failure.
bool syncFolder(const QString &folder, FileError *error);
// Marks the temporary file just created at path, open at fd, as in use by a
// running merge, until it is closed or the process ends however it ends (on
// POSIX an advisory lock; on Windows the open handle, which does not share
// deletion, is the mark). False where a merge cleaning up took it first: it
// is then not ours to use.
bool holdTemporary(int fd, const QString &path);
// Removes the file at path if no running merge holds it and it is a plain file
// of this user's; anything else, and any doubt, leaves it.
void removeIfStale(const QString &path);
// Whether the existing file at path may be replaced, as far as can be told
// before a byte is written: false, with the error set, for a file marked
// read-only or (on Windows) held open by a program that does not let it go.
bool checkReplaceable(const QString &path, FileError *error);
// The drive or network share path is on, where that does not exist (so that
// the error can say so, and nothing waits for it); empty otherwise.
QString missingRoot(const QString &path);

// For the generic back end: the error a failed QFile call left.
void setError(FileError *error, const QFileDevice &file, FileError::Operation operation);
// A name's length as the file system counts it.
qsizetype nativeNameLength(const QString &name);
// Hides a file where a leading dot does not.
void hideFile(const QString &path);
// Makes what was written to the file open at fd durable.
bool flushToDisk(int fd, FileError *error);
// Closes what openForReading() opened, where nothing took it over.
void closeFile(int fd);

} // namespace FileIo::System
