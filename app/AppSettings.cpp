/*
 * Restores choices from QSettings into actions, menus and dialogs, and connects their change
 * signals so that later choices are written at once. The on/off actions, the output choices and
 * the dialog folders go through store(), which looks at s_besideProgram each time it is called, so
 * keepBesideProgram() has to run before them. kept() guards the reads and writes, so the
 * organisation name must be set earlier still.
 */
#include "AppSettings.h"

#include "MergeOptionsMenu.h"
#include "OptionKeys.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The portable program's settings file, or empty: where the platform keeps them.
QString s_besideProgram;

bool kept()
{
    return !QCoreApplication::organizationName().isEmpty();
}

// Made anew for each use; its destructor writes pending changes out, so a value set through a
// temporary is stored by the end of the statement.
std::unique_ptr<QSettings> store()
{
    if (!s_besideProgram.isEmpty())
        return std::make_unique<QSettings>(s_besideProgram, QSettings::IniFormat);
    return std::make_unique<QSettings>();
}

// Only what was written as a bool: a hand-edited "yes" or a broken file
// leaves the default, rather than QVariant's reading of any text as true.
std::optional<bool> storedBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    // An INI file gives values back as text. The comparison is exact: "True", "1" and the empty
    // text of a missing key all end in nullopt.
    if (text == u"true"_s || text == u"false"_s)
        return text == u"true"_s;
    return std::nullopt;
}

QString folderKey(const QString &key)
{
    return u"folders/"_s + key;
}

// Checks the action whose data() the key holds (none: as it is), and keeps
// each later choice there.
void keepChoice(QActionGroup *group, const QString &key)
{
    const QString kept = store()->value(key).toString();
    for (QAction *choice : group->actions()) {
        if (!kept.isEmpty() && choice->data().toString() == kept)
            choice->setChecked(true);
        // In an exclusive group one choice toggles two actions, the old one off and the new one
        // on; only the one switched on writes. This also covers restoring: checking the kept
        // action unchecks an earlier one that is already connected, and that writes nothing.
        QObject::connect(choice, &QAction::toggled, choice, [key, choice](bool checked) {
            if (checked)
                store()->setValue(key, choice->data());
        });
    }
}

} // namespace

bool AppSettings::keepBesideProgram(const QString &programFolder)
{
    const QFileInfo marker(programFolder, PortableMarker);
    // The folder is tested for emptiness because QDir takes an empty path as the working
    // directory, where a marker would otherwise count. A directory of the marker's name does not
    // count either.
    s_besideProgram = !programFolder.isEmpty() && marker.isFile() ? marker.absoluteFilePath() : QString();
    return !s_besideProgram.isEmpty();
}

void AppSettings::keepChecked(QAction *action)
{
    if (!kept())
        return;
    // The object name has to be set before this call, and be unique among the kept actions, or two
    // of them would share one value.
    const QString key = u"options/"_s + action->objectName();
    // Restored before the connection below, so that reading a value does not write it back.
    if (const std::optional<bool> checked = storedBool(store()->value(key)))
        action->setChecked(*checked);
    QObject::connect(action, &QAction::toggled, action, [key](bool checked) { store()->setValue(key, checked); });
}

void AppSettings::keepOutputChoices(QActionGroup *encodings, QActionGroup *lineBreaks, QActionGroup *chinese)
{
    if (!kept())
        return;
    const QString encodingKey = u"options/outputEncoding"_s;
    const QString former = u"options/convertToUtf8Action"_s;
    // Has to come before keepChoice(), which reads encodingKey: a former "true" with no encoding
    // kept is stored as UTF-8 here and checked there. An encoding already kept wins. The old key
    // is removed in either case, so this happens once.
    if (const auto settings = store(); settings->contains(former)) {
        if (!settings->contains(encodingKey) && storedBool(settings->value(former)) == true)
            settings->setValue(encodingKey, outputEncodingKey(OutputEncoding::Utf8));
        settings->remove(former);
    }
    keepChoice(encodings, encodingKey);
    keepChoice(lineBreaks, u"options/lineBreaks"_s);
    keepChoice(chinese, u"options/chineseConversion"_s);
}

void AppSettings::keepRemovalRules(MergeOptionsMenu *options)
{
    if (!kept())
        return;
    const QString rulesKey = u"options/removalRules"_s;
    const QString inUseKey = u"options/removalRulesInUse"_s;
    QSettings settings;
    // A missing or unreadable flag brings the rules back but leaves them out of use.
    options->setRemovalRules(settings.value(rulesKey).toString(), storedBool(settings.value(inUseKey)).value_or(false));
    QObject::connect(options, &MergeOptionsMenu::removalRulesChanged, options,
        [rulesKey, inUseKey](const QString &text, bool inUse) {
            QSettings settings;
            settings.setValue(rulesKey, text);
            settings.setValue(inUseKey, inUse);
        });
}

void AppSettings::restoreFolder(QFileDialog *dialog, const QString &key)
{
    if (!kept())
        return;
    const QString folder = store()->value(folderKey(key)).toString();
    // A folder that has gone leaves the dialog's own starting directory in place.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog->setDirectory(folder);
}

void AppSettings::keepFolder(const QFileDialog *dialog, const QString &key)
{
    if (kept())
        store()->setValue(folderKey(key), dialog->directory().absolutePath());
}

QString AppSettings::bookAuthor()
{
    return kept() ? QSettings().value(u"book/author"_s).toString() : QString();
}

void AppSettings::keepBookAuthor(const QString &author)
{
    if (kept())
        QSettings().setValue(u"book/author"_s, author);
}
