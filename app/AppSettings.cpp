#include "AppSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

bool kept()
{
    return !QCoreApplication::organizationName().isEmpty();
}

// Only what was written as a bool: a hand-edited "yes" or a broken file
// leaves the default, rather than QVariant's reading of any text as true.
std::optional<bool> storedBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString();
    if (text == u"true"_s || text == u"false"_s)
        return text == u"true"_s;
    return std::nullopt;
}

QString folderKey(const QString &key)
{
    return u"folders/"_s + key;
}

} // namespace

void AppSettings::keepChecked(QAction *action)
{
    if (!kept())
        return;
    const QString key = u"options/"_s + action->objectName();
    if (const std::optional<bool> checked = storedBool(QSettings().value(key)))
        action->setChecked(*checked);
    QObject::connect(action, &QAction::toggled, action, [key](bool checked) { QSettings().setValue(key, checked); });
}

void AppSettings::restoreFolder(QFileDialog *dialog, const QString &key)
{
    if (!kept())
        return;
    const QString folder = QSettings().value(folderKey(key)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        dialog->setDirectory(folder);
}

void AppSettings::keepFolder(const QFileDialog *dialog, const QString &key)
{
    if (kept())
        QSettings().setValue(folderKey(key), dialog->directory().absolutePath());
}
