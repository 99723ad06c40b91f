#pragma once

#include <QString>

// What the platforms' endpoint names are made of.
namespace Handover {

// The first 16 hex digits of the text's SHA-256: names of a fixed length
// and alphabet, whatever a display or session name holds.
QString shortHash(const QString &text);

// QORAVIN_TXT_MERGER_SESSION, hashed; empty where it is not set.
QString sessionOverrideTag();

} // namespace Handover
