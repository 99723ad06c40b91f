/*
 * Builds the result of a merge, one function for each way it can end. Failures start from
 * failed(), which sets the status, the problem and whose path it is, and then add the details that
 * problem needs. Fields a function does not set keep their defaults, so a reader should look at
 * the status and problem first.
 */
#include "MergeResult.h"

namespace {

// onOutput decides more than wording: when it is true, the mergeFiles() that writes to a path
// replaces failedPath with the output path.
MergeResult failed(MergeResult::Problem problem, const QString &path, bool onOutput)
{
    MergeResult r;
    r.status = MergeResult::Failed;
    r.problem = problem;
    r.failedPath = path;
    r.failedOnOutput = onOutput;
    return r;
}

} // namespace

MergeResult MergeResult::succeeded(qint64 bytesWritten, qint64 dropped, const QList<qint64> &removedLines)
{
    // The status is not set here, so a default-constructed result has to mean success.
    MergeResult r;
    r.bytesWritten = bytesWritten;
    r.droppedCharacters = dropped;
    r.removedLines = removedLines;
    return r;
}

MergeResult MergeResult::cancelled()
{
    MergeResult r;
    r.status = Cancelled;
    return r;
}

// The one failure that can concern either side, so the caller says which; mergeFiles() passes
// false for an input it cannot open.
MergeResult MergeResult::fileFailed(const QString &path, bool onOutput, const FileIo::FileError &error)
{
    MergeResult r = failed(Problem::File, path, onOutput);
    r.fileError = error;
    return r;
}

MergeResult MergeResult::uncertainEncoding(const QString &path, OutputEncoding to, TextEncoding guess)
{
    MergeResult r = failed(Problem::UncertainEncoding, path, false);
    r.outputEncoding = to;
    // Holds only a guess here, unlike in conversionFailed(), where it is the encoding converted
    // from.
    r.encoding = guess;
    return r;
}

MergeResult MergeResult::conversionFailed(
    const QString &path, OutputEncoding to, TextEncoding from, TextTranscoder::Error error, qint64 offset)
{
    MergeResult r = failed(Problem::Conversion, path, false);
    r.outputEncoding = to;
    r.encoding = from;
    r.conversionError = error;
    r.errorOffset = offset;
    return r;
}

MergeResult MergeResult::outputUnsupported(OutputEncoding to)
{
    // No input is to blame, so the path is empty and the output is marked; a merge into a device
    // leaves it empty.
    MergeResult r = failed(Problem::Conversion, QString(), true);
    r.outputEncoding = to;
    r.conversionError = TextTranscoder::Error::Unsupported;
    r.errorOffset = 0;
    return r;
}

MergeResult MergeResult::unencodable(
    const QString &path, OutputEncoding to, TextEncoding encoding, char32_t character, qint64 line)
{
    MergeResult r = failed(Problem::Unencodable, path, false);
    r.outputEncoding = to;
    r.encoding = encoding;
    r.character = character;
    r.line = line;
    return r;
}

MergeResult MergeResult::noRoom(const QString &path, qint64 needed, qint64 available)
{
    MergeResult r = failed(Problem::NoRoom, path, true);
    r.bytesNeeded = needed;
    r.bytesAvailable = available;
    return r;
}

MergeResult MergeResult::dictionariesMissing(const QString &error)
{
    MergeResult r = failed(Problem::Dictionaries, QString(), false);
    r.dictionaryError = error;
    return r;
}

MergeResult MergeResult::rulesRefused(const RemovalRules::Error &error)
{
    MergeResult r = failed(Problem::RulesRefused, QString(), false);
    r.rulesError = error;
    return r;
}

MergeResult MergeResult::ruleGaveUp(const QString &path, const RemovalRule &rule, qint64 line)
{
    MergeResult r = failed(Problem::RuleGaveUp, path, false);
    // Two line numbers are kept apart: rulesError.line comes from the rule itself, line from the
    // caller along with the path.
    r.rulesError.line = rule.line;
    r.rulesError.rule = rule.text;
    r.line = line;
    return r;
}

MergeResult MergeResult::coverRefused(const QString &path, const CoverImage &image, qint64 bytes)
{
    MergeResult r = failed(Problem::Cover, path, false);
    r.coverProblem = image.problem;
    r.coverWidth = image.width;
    r.coverHeight = image.height;
    r.coverBytes = bytes;
    return r;
}

MergeResult MergeResult::bookTextRefused(BookField field, char32_t character)
{
    // The refused text belongs to a field of the book rather than to an input, so the field takes
    // the place of a path.
    MergeResult r = failed(Problem::BookText, QString(), false);
    r.bookField = field;
    r.character = character;
    return r;
}
