#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// The texts are written in Simplified Chinese, and that is what the program
// speaks, except where the system's Chinese is the Traditional one (Taiwan,
// Hong Kong, Macau): there its own texts and Qt's come in Traditional Chinese.
struct InterfaceTranslations
{
    QString qt; // Qt's own dialogs and buttons ("OK", "Cancel", "File name"): "qtbase_zh_CN" or "qtbase_zh_TW"
    QString app; // this program's texts; empty for the Simplified texts as written
};

InterfaceTranslations interfaceTranslations(const QLocale &locale);

// Installs the translations for the locale, before any text is made.
// Missing files leave the texts as written (Qt's in English).
void installTranslations(QCoreApplication *app, const QLocale &locale = QLocale::system());
