#pragma once

#include "Encodings.h"

#include <QByteArray>
#include <QByteArrayView>

struct LegacyTable;

// Decodes whole characters of a legacy (non-Unicode) encoding straight into
// UTF-8 from the tables of LegacyTables.h, the same on every platform, in one
// pass that also checks the bytes' structure. Runs of ASCII are copied eight
// bytes at a time where the encoding keeps ASCII as it is. Nothing is held
// between calls: a character the end of the bytes cuts short is left to the
// caller.
class LegacyDecoder
{
public:
    explicit LegacyDecoder(TextEncoding encoding);

    // Whether the encoding is one of the tables'.
    bool isValid() const { return m_table != nullptr; }

    // Appends the UTF-8 of the whole characters at the start of bytes to out
    // and returns their byte count, as completeCharacters() counts. Stops
    // before bytes that are no character, or a code for what no text holds (a
    // private-use code point, a C1 control), and sets *invalid; not set when
    // it stops at a character the end cuts short.
    qsizetype decode(QByteArrayView bytes, QByteArray &out, bool *invalid) const;

private:
    const LegacyTable *m_table;
    ByteStructure m_structure;
};
