#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

// The file-name part of a path: everything after its last delimiter, or the
// whole path when it has none. Delimiters are the platform's own: "/" here,
// "\\", "/" and ":" on Windows.
QString fileNamePart(const QString &path);

// The text from the last "." of the name part to the end, or empty.
QString fileExtension(const QString &path);

// Only files whose extension is exactly ".txt" (case-sensitive) are taken
// from a drop; the open dialog's filter is more lenient.
bool isDroppableTextFile(const QString &path);

// One item of a drop: its local path when it passes IsDroppableTextFile;
// empty for anything else, and for what is not a local file.
QString droppedTextFile(const QUrl &url);

// The deepest folder that holds all these files (for 书/卷一/… and 书/卷二/…
// that is 书), with "/" separators; empty when they share no folder but a
// drive's or the file system's root.
QString commonFolder(const QStringList &paths);

// The name a save dialog proposes for merging these files: the name of
// their common folder, with suffix (".txt"); empty when there is none.
QString proposedOutputName(const QStringList &paths, const QString &suffix);
