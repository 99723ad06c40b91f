#pragma once

#include <QString>

class QAction;
class QActionGroup;
class QFileDialog;
class MergeOptionsMenu;

// What the window keeps between runs, where the platform keeps a program's
// settings (the registry on Windows, ~/.config on Linux; the portable program
// beside itself): the merge options,
// whether a folder is read with its subfolders, and where each file dialog was
// last, so that the next merge starts where the last one ended. Only a process
// that names its organisation (main() does) reads or keeps any: a window made
// by a test or a benchmark starts as the program did before it kept settings.
namespace AppSettings {

// The portable program (the zip) carries this empty file beside itself.
inline const QString PortableMarker = QStringLiteral("portable.ini");

// When programFolder holds PortableMarker, the settings are kept in that file
// (an INI file) from now on, and nowhere else: a program run from a USB stick
// leaves nothing on the computer. True then. Otherwise, and for an empty
// folder, they go where the platform keeps them.
bool keepBesideProgram(const QString &programFolder);

// Sets the checkable action as it was last left (as it is, when nothing sound
// is kept), and keeps each later change; the key is its object name.
void keepChecked(QAction *action);

// Chooses the output's encoding and line breaks as they were last chosen (by
// their actions' data(), the keys of OutputEncoder.h), and keeps each later
// choice. An earlier version's "统一转换为UTF-8", where no encoding was kept
// yet, becomes UTF-8.
void keepOutputChoices(QActionGroup *encodings, QActionGroup *lineBreaks, QActionGroup *chinese);

// The rules for removing lines and whether they are in use, as last left,
// kept at each change.
void keepRemovalRules(MergeOptionsMenu *options);

// Opens the dialog in the folder it was last accepted in, if that still exists.
void restoreFolder(QFileDialog *dialog, const QString &key);
// After acceptance: keeps the folder the dialog shows.
void keepFolder(const QFileDialog *dialog, const QString &key);

// The author the last book was made with (empty at first), and keeping it:
// one person's library tends to come from few authors.
QString bookAuthor();
void keepBookAuthor(const QString &author);

} // namespace AppSettings
