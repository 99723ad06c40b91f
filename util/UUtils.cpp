/*
 * Turns a path or link text into a QUrl and gives it to QDesktopServices.
 */
#include "util/UUtils.h"

#include "util/BuildSettings.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

using namespace Qt::StringLiterals;

void TUtils::ShellOpen(const QString &Target)
{
    // Absolute paths are tested first: parsed as a URL, C:/a.txt would have the scheme c.
    const QUrl url = QDir::isAbsolutePath(Target) ? QUrl::fromLocalFile(Target) : QUrl(Target, QUrl::StrictMode);
    // A bare notes.txt parses as a valid URL without a scheme, so isRelative() stops it.
    if (!url.isValid() || url.isRelative())
        return;
    // Whether the desktop managed is not asked: a failure shows nothing.
    QDesktopServices::openUrl(url);
}

void TUtils::OpenContactChat()
{
    const QString link = u"http://"_s + BuildSettings::ChatHost + u"/msgrd?v=3&uin="_s + BuildSettings::ContactNumber
        + u"&site=qq&menu=yes"_s;
    QDesktopServices::openUrl(QUrl(link, QUrl::StrictMode));
}
