#pragma once

#include <QString>

// Hands documents and links to the desktop, which opens them with the user's
// default handler.
namespace ExternalLinks {

// Opens a document path or a URL. Fails quietly: no handler, a bad target or
// a failing desktop leave no trace.
void openUrl(const QString &target);
// Opens the chat page of the contact number set at build time.
void openContactChat();

} // namespace ExternalLinks
