#pragma once

#include "CoverImage.h"
#include "Encodings.h"
#include "FileError.h"
#include "OutputEncoder.h"
#include "RemovalRules.h"
#include "TextTranscoder.h"

#include <QList>
#include <QString>

// How a merge ended. A failure is one problem, where it happened (the file
// as it was given, which side) and the facts of that problem; the factory
// functions below are the only ways to make one, so that each problem always
// comes with its own facts and no others.
struct MergeResult
{
    enum Status { Succeeded, Cancelled, Failed };
    enum class Problem {
        None,
        File, // a file call failed: fileError
        UncertainEncoding, // too little text to be sure of an input's encoding: encoding is the guess
        Conversion, // an input could not be converted: conversionError at errorOffset, in encoding
        Unencodable, // the output's encoding has no code for character, on line of the input (0: in its heading)
        NoRoom, // the output's volume has bytesAvailable, the result needs bytesNeeded
        Dictionaries, // the Chinese conversion's dictionaries did not load: dictionaryError
        RulesRefused, // the rules for removing lines were refused: rulesError
        RuleGaveUp, // the expression rule (rulesError's rule and line) gave up on line of the input
        Cover, // a book's cover (failedPath) is not one every reader shows: coverProblem, coverWidth, coverHeight
        BookText, // a book's title (or author, bookField) holds character, which XML cannot hold
    };
    enum class BookField { Title, Author };

    // dropped: characters a book's pages cannot hold, left out. removedLines:
    // per rule for removing lines, in their order, how many lines each removed.
    static MergeResult succeeded(qint64 bytesWritten, qint64 dropped = 0, const QList<qint64> &removedLines = {});
    static MergeResult cancelled();
    static MergeResult fileFailed(const QString &path, bool onOutput, const FileIo::FileError &error);
    static MergeResult uncertainEncoding(const QString &path, OutputEncoding to, TextEncoding guess);
    static MergeResult conversionFailed(
        const QString &path, OutputEncoding to, TextEncoding from, TextTranscoder::Error error, qint64 offset);
    // The system cannot write the output's encoding at all.
    static MergeResult outputUnsupported(OutputEncoding to);
    // to is Unchanged when the inputs are not converted: encoding then names
    // the input's own, which its heading is written in.
    static MergeResult unencodable(
        const QString &path, OutputEncoding to, TextEncoding encoding, char32_t character, qint64 line);
    static MergeResult noRoom(const QString &path, qint64 needed, qint64 available);
    static MergeResult dictionariesMissing(const QString &error);
    static MergeResult rulesRefused(const RemovalRules::Error &error);
    static MergeResult ruleGaveUp(const QString &path, const RemovalRule &rule, qint64 line);
    // path: the cover as given; image: what its header says (the size in bytes when too large).
    static MergeResult coverRefused(const QString &path, const CoverImage &image, qint64 bytes);
    static MergeResult bookTextRefused(BookField field, char32_t character);

    Status status = Succeeded;
    Problem problem = Problem::None;
    // Where: the file that failed as it was given (empty for an output
    // device), and which side it was.
    QString failedPath;
    bool failedOnOutput = false;
    // The facts, each set only for the problems that name it.
    FileIo::FileError fileError;
    TextEncoding encoding = TextEncoding::Unknown;
    TextTranscoder::Error conversionError = TextTranscoder::Error::None;
    qint64 errorOffset = -1;
    OutputEncoding outputEncoding = OutputEncoding::Utf8; // what the inputs were being converted to
    char32_t character = 0;
    qint64 line = 0;
    QString dictionaryError;
    qint64 bytesNeeded = 0;
    qint64 bytesAvailable = 0;
    CoverImage::Problem coverProblem = CoverImage::Problem::None;
    int coverWidth = 0;
    int coverHeight = 0;
    qint64 coverBytes = 0;
    BookField bookField = BookField::Title;
    RemovalRules::Error rulesError;
    // On success.
    qint64 bytesWritten = 0;
    qint64 droppedCharacters = 0;
    QList<qint64> removedLines;

    bool ok() const { return status == Succeeded; }
    // An input that could not be converted to the output's encoding.
    bool failedOnConversion() const
    {
        return problem == Problem::UncertainEncoding || problem == Problem::Conversion
            || problem == Problem::Unencodable;
    }
};
