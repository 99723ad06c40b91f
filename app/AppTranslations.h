#pragma once

class QCoreApplication;

// The window speaks Simplified Chinese whatever the system language is; Qt's
// own dialogs and buttons ("OK", "Cancel", "File name") must speak it too.
void installQtTranslations(QCoreApplication *app);
