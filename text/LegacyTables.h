#pragma once

#include "Encodings.h"

#include <QtGlobal>

// Every character of the legacy encodings, as tables made from ICU's
// converters by text/tools/LegacyTablesGenerator.cpp and shipped as the
// source LegacyTables.cpp, the same for every platform (Windows' Qt has no
// ICU, and Wine lacks GB18030's code page).
//
// An entry is the character's UTF-8 bytes packed in memory order, its length
// told by its first byte; LegacyInvalid for a code that is not text, and
// LegacyExtra | offset for a code that stands for several characters (Big5-
// HKSCS's letters with a combining mark): at that offset of extras, a length
// byte, then the bytes.
constexpr quint32 LegacyInvalid = 0xFFFFFFFF;
constexpr quint32 LegacyExtra = 0xFE000000;
constexpr int LegacyLeadFirst = 0x81, LegacyLeadLast = 0xFE;
constexpr int LegacyTrailFirst = 0x40, LegacyTrailLast = 0xFE;
constexpr int LegacyTrails = LegacyTrailLast - LegacyTrailFirst + 1;

struct LegacyTable
{
    const quint32 *single; // by byte; LegacyInvalid for one that is no character alone
    const quint32 *pairs; // (lead - LegacyLeadFirst) * LegacyTrails + trail - LegacyTrailFirst
    const quint32 *triples; // EUC-JP's 0x8F b1 b2: (b1 - 0xA1) * 94 + b2 - 0xA1; else null
    // GB18030's four-byte codes of the BMP by their linear number: pairs of
    // (first number of a run, its code point), each run mapping to
    // consecutive code points, or to none where the code point is 0.
    const quint32 *fourByteRanges;
    int fourByteRangeCount;
    const char *extras;
    bool asciiIdentity; // bytes below 0x80 stand for themselves
};

// In the order of LegacyTablesGenerator's list: GB18030, Big5, Big5-HKSCS,
// Shift_JIS, EUC-JP, EUC-KR, Windows-1252.
extern const LegacyTable LegacyTables[7];

// The table of a legacy encoding; null for any other.
const LegacyTable *legacyTable(TextEncoding encoding);
