#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QByteArrayView>

struct LegacyTable;

// Decodes whole characters of a legacy (non-Unicode) encoding straight into
// UTF-8 from the tables of LegacyTables.h, the same on every platform. Runs of
// ASCII are copied eight bytes at a time where the encoding keeps ASCII as
// it is. Only complete characters are handed in (completeCharacters()), so
// nothing is held between calls.
class LegacyDecoder
{
public:
    explicit LegacyDecoder(TextEncoding encoding);

    // Whether the encoding is one of the tables'.
    bool isValid() const { return m_table != nullptr; }

    // Appends the UTF-8 of bytes to out and returns bytes.size(); where a
    // character is refused (a code without a character, or one for what no
    // text holds: a private-use code point, a C1 control), stops before it
    // and returns its offset in bytes.
    qsizetype decode(QByteArrayView bytes, QByteArray &out) const;

private:
    const LegacyTable *m_table;
    ByteStructure m_structure;
};
