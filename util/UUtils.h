#pragma once

#include <QString>

// Hands documents and links to the desktop, which opens them with the user's
// default handler. Class methods only; never instantiated.
class TUtils
{
public:
    TUtils() = delete;

    // Opens a document path or a URL. Fails quietly: no handler, a bad target
    // or a failing desktop leave no trace.
    static void ShellOpen(const QString &Target);
    // Opens the chat page of the contact number set at build time.
    static void OpenContactChat();
};
