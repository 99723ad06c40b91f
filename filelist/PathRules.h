#pragma once

#include <QString>

// The file-name part of a path: everything after its last delimiter, or the
// whole path when it has none. Delimiters are the platform's own: "/" here,
// "\\", "/" and ":" on Windows.
QString FileNamePart(const QString &path);

// The text from the last "." of the name part to the end, or empty.
QString FileExtension(const QString &path);

// Only files whose extension is exactly ".txt" (case-sensitive) are taken
// from a drop; the open dialog's filter is more lenient.
bool IsDroppableTextFile(const QString &path);

#include <QList>
#include <QStringList>
#include <QUrl>

// The local paths of a drop that pass IsDroppableTextFile, in drop order;
// anything that is not a local file is skipped.
QStringList DroppedTextFiles(const QList<QUrl> &urls);
// One item of a drop: its path, or empty when the rule above skips it.
QString DroppedTextFile(const QUrl &url);
