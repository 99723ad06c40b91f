/*
 * Turns a document path, a URL or the build's contact settings into a QUrl and passes it to the
 * desktop.
 */
#include "ExternalLinks.h"

#include "BuildSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace ExternalLinks {

void openUrl(const QString &target)
{
    // The path test comes first: "C:/a.txt" read as a URL would have the scheme "c".
    const QUrl url = QDir::isAbsolutePath(target) ? QUrl::fromLocalFile(target) : QUrl(target, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return;
    // Whether the desktop managed is not asked: a failure shows nothing.
    QDesktopServices::openUrl(url);
}

void openContactChat()
{
    const QString link = u"http://"_s + BuildSettings::ChatHost + u"/msgrd?v=3&uin="_s + BuildSettings::ContactNumber
        + u"&site=qq&menu=yes"_s;
    QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
}

} // namespace ExternalLinks
