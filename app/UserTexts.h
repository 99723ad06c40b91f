#pragma once

#include "FileError.h"
#include "MergeEngine.h"

#include <QCoreApplication>
#include <QString>

// What the program tells its user about a merge, in one place for the
// window and the command line. The libraries below report facts (which file,
// which call, which system error, which byte); the words are made here, and
// each interface is advised only what it offers.
class UserTexts
{
    Q_DECLARE_TR_FUNCTIONS(UserTexts)

public:
    enum class Interface { Window, CommandLine };

    // Why a file call failed: "找不到该文件或其所在的文件夹", "没有访问权限", …
    static QString fileErrorReason(const FileIo::FileError &error);
    // An output encoding as the menu names it: "UTF-8（带BOM）", "GB18030", …;
    // Unchanged is "不转换（逐字节合并）".
    static QString outputEncodingName(OutputEncoding encoding);
    // The encoding a failed merge was writing: the output's, or without
    // conversion the input's own (its heading is written in it).
    static QString targetEncodingName(const MergeResult &result);
    // Why an input could not be converted, counting bytes from one as people do.
    static QString conversionReason(TextTranscoder::Error error, qint64 offset, TextEncoding encoding,
                                    OutputEncoding to = OutputEncoding::Utf8);
    // Why a book's cover was refused.
    static QString coverReason(const MergeResult &result);
    // The reason part of a failed merge.
    static QString failureReason(const MergeResult &result, Interface where);
    // The whole message for a failed merge: what failed, which file, why.
    static QString mergeFailure(const MergeResult &result, Interface where);
    // Why rules for removing lines were refused: which rule, on which line.
    static QString rulesError(const RemovalRules::Error &error);
    // After a merge with such rules, what they removed: in the window the
    // total, on the command line each rule's count on a line ("本章未完: 37 行").
    static QString removedLines(const RemovalRules &rules, const QList<qint64> &counts, Interface where);
    // What a successful merge left out (a book's characters XML cannot
    // hold); empty when nothing.
    static QString mergeNote(const MergeResult &result);
    // File arguments with wildcards that matched nothing, as given.
    static QString unmatchedPatterns(const QStringList &patterns);
};
