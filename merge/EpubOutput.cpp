/*
 * Feeds the merge's decoded text into an EpubWriter and passes the zip bytes that come back to the
 * OutputTarget. start() has to succeed first, since it creates the writer the other steps use;
 * each input then goes through beginInput(), text() and endInput(), and finish() closes the book.
 * m_volume remembers the open volume from one input to the next, and written() turns the writer's
 * state into the merge's result after each step.
 */
#include "EpubOutput.h"

#include "CoverImage.h"
#include "EpubWriter.h"
#include "FileIo.h"
#include "MergeRunState.h"
#include "OutputTarget.h"
#include "TextSteps.h"
#include "XmlText.h"

#include <QFileInfo>

#include <cerrno>

// state, target, options, inputs and chain are kept as references, so they must outlive this
// object.
EpubOutput::EpubOutput(MergeRunState &state, OutputTarget &target, const MergeOptions &options,
    const QStringList &inputs, TextChain &chain)
    : m_state(state)
    , m_target(target)
    , m_options(options)
    , m_inputs(inputs)
    , m_chain(chain)
    , m_layout(bookLayout(inputs))
{ }

// Defined here because the header only forward-declares EpubWriter, and unique_ptr needs the
// complete type to delete it.
EpubOutput::~EpubOutput() = default;

bool EpubOutput::checkBookText()
{
    using Field = MergeResult::BookField;
    for (const auto &[field, text] :
        { std::pair(Field::Title, m_options.book.title), std::pair(Field::Author, m_options.book.author) }) {
        // The result is the offending character itself, not its position, and negative when there
        // is none; 0 therefore counts as a hit.
        const qint64 c = firstNonXmlCharacter(text);
        if (c >= 0)
            return m_state.fail(MergeResult::bookTextRefused(field, char32_t(c)));
    }
    return true;
}

// The whole cover, once told from its size and its header that every reader
// shows it.
bool EpubOutput::readCover(QByteArray *bytes)
{
    const QString &path = m_options.book.coverPath;
    FileIo::InputFile in;
    FileIo::FileError error;
    if (!in.open(path, &error))
        return m_state.failFile(path, false, error);
    // Too big to load whole, so only the first 64 KiB are inspected. A problem found there is
    // reported in preference to TooLarge; a failed read just leaves an empty head to inspect.
    if (in.size() > MaxCoverBytes) {
        QByteArray head(64 * 1024, '\0');
        const qint64 n = in.read(head.data(), head.size(), &error);
        CoverImage image = inspectCover(QByteArrayView(head).first(std::max<qint64>(0, n)));
        if (image.problem == CoverImage::Problem::None)
            image.problem = CoverImage::Problem::TooLarge;
        return m_state.fail(MergeResult::coverRefused(path, image, in.size()));
    }
    bytes->resize(in.size());
    qint64 got = 0;
    // A read may return less than asked. If the file shrank since it was opened, the loop stops at
    // its end and truncate() cuts the unfilled tail.
    while (got < bytes->size()) {
        const qint64 n = in.read(bytes->data() + got, bytes->size() - got, &error);
        if (n < 0)
            return m_state.failFile(path, false, error);
        if (n == 0)
            break;
        got += n;
    }
    bytes->truncate(got);
    const CoverImage image = inspectCover(*bytes);
    if (image.problem != CoverImage::Problem::None)
        return m_state.fail(MergeResult::coverRefused(path, image, bytes->size()));
    return true;
}

bool EpubOutput::start()
{
    // A refusal here or for the cover returns before m_writer exists.
    if (!checkBookText())
        return false;
    QByteArray cover;
    if (!m_options.book.coverPath.isEmpty() && !readCover(&cover))
        return false;
    EpubMetadata metadata;
    metadata.title = m_options.book.title.trimmed();
    if (metadata.title.isEmpty())
        metadata.title = bookFolderName(m_inputs);
    // Last resort: "Book.v2.txt" gives "Book.v2", as only the last suffix is dropped.
    if (metadata.title.isEmpty() && !m_inputs.isEmpty())
        metadata.title = QFileInfo(m_inputs.first()).completeBaseName();
    metadata.author = m_options.book.author.trimmed();
    metadata.language = m_options.book.language;
    m_writer = std::make_unique<EpubWriter>(
        metadata, [this](const char *data, qint64 size) { return m_target.write(data, size); });
    if (!cover.isEmpty()) {
        const CoverImage image = inspectCover(cover);
        m_writer->setCover(cover, image.mediaType, image.suffix);
    }
    return true;
}

bool EpubOutput::beginInput(const MergeInput &input)
{
    const int volume = m_layout.volumeOf.value(input.index, -1);
    // Volumes change only between inputs. For volumes 0, 0, -1, 1 the calls are begin 0, nothing,
    // end, begin 1; -1 means the chapter stands outside any volume.
    if (volume != m_volume) {
        if (m_volume >= 0)
            m_writer->endVolume();
        if (volume >= 0)
            m_writer->beginVolume(m_chain.added(m_layout.volumeNames.at(volume)));
        m_volume = volume;
    }
    const QString name = input.title.isEmpty() ? mergeHeading(QFileInfo(input.path).fileName()) : input.title;
    m_writer->beginChapter(m_chain.added(name));
    return written();
}

bool EpubOutput::text(QByteArrayView utf8)
{
    m_writer->addText(utf8);
    return written();
}

// Every input reaches a book decoded (needsText()).
bool EpubOutput::bytes(QByteArrayView)
{
    // Release builds drop the assertion, so the false return still refuses the call.
    Q_ASSERT_X(false, "EpubOutput", "bytes for a book");
    return false;
}

bool EpubOutput::copy(FileIo::InputFile &)
{
    Q_ASSERT_X(false, "EpubOutput", "bytes for a book");
    return false;
}

bool EpubOutput::endInput(InputEnd *end)
{
    m_writer->endChapter();
    *end = InputEnd();
    return written();
}

bool EpubOutput::finish()
{
    if (!m_writer->finish())
        return written();
    // Counted only once the writer has finished successfully.
    m_state.addDropped(m_writer->droppedCharacters());
    return true;
}

// The target said why when it refused bytes; minizip itself fails only
// when it runs out of memory.
bool EpubOutput::written()
{
    if (m_writer->ok())
        return true;
    // A failure already recorded is kept, so bytes the target refused are not reported as ENOMEM.
    if (m_state.result().status != MergeResult::Failed) {
        FileIo::FileError error;
        error.operation = FileIo::FileError::Operation::Write;
        error.code = ENOMEM;
        error.codeKind = FileIo::FileError::CodeKind::Errno;
        m_state.failFile(QString(), true, error);
    }
    return false;
}
