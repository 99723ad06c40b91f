/*
 * Runs each added piece as a job on a thread pool and hands the results back in the order of
 * adding, whichever finishes first. Each job has its own transcoder and chain, and its promise
 * tells takeOldest() when the result is there. The limit on pieces in flight is not enforced here:
 * the caller has to take results while isFull().
 */
#include "TextPieces.h"

#include "TextSteps.h"

#include <QThread>

#include <algorithm>
#include <future>

namespace {

// Beyond a few threads the disk and the writer in order are what wait.
int usableThreads()
{
    return std::min(QThread::idealThreadCount(), 8);
}

} // namespace

struct TextPieces::Job
{
    QByteArray raw;
    qint64 offset = 0;
    bool last = false;
    std::unique_ptr<TextChain> chain;
    Converted result;
    std::promise<void> done;
};

bool TextPieces::canSplit(TextEncoding encoding, const TextChain &chain)
{
    return usableThreads() > 1 && !isUtf16(encoding) && encodingInfo(encoding).structure != ByteStructure::None
        && !chain.isEmpty() && chain.splitsAtLines();
}

TextPieces::TextPieces(TextEncoding encoding, const TextChain &chain)
    : m_encoding(encoding)
    , m_chain(chain)
{
    const int threads = usableThreads();
    m_pool.setMaxThreadCount(threads);
    // One piece waiting for each thread besides the one being handed on.
    m_maxInFlight = threads + 1;
}

TextPieces::~TextPieces()
{
    m_pool.waitForDone();
}

void TextPieces::add(QByteArray raw, qint64 offset, bool last)
{
    auto job = std::make_shared<Job>();
    job->raw = std::move(raw);
    job->offset = offset;
    job->last = last;
    // Copied on the calling thread, so the workers never touch m_chain.
    job->chain = m_chain.copyForPiece();
    const TextEncoding encoding = m_encoding;
    m_pool.start([job, encoding] {
        TextTranscoder transcoder(encoding);
        transcoder.resumeAt(job->offset);
        QByteArray decoded;
        if (transcoder.feed(job->raw, decoded) && (!job->last || transcoder.finish(decoded))) {
            job->chain->beginInput();
            // The piece ends at a line end, so it is fed as last to flush the steps; the view
            // points into the chain's buffers, hence the copy.
            job->result.text = job->chain->feed(decoded, true).toByteArray();
        } else {
            job->result.error = transcoder.error();
            job->result.errorOffset = transcoder.errorOffset();
        }
        job->raw = QByteArray(); // the memory goes as soon as the work is done
        // Must follow the writing of the result, which takeOldest() moves out once this wakes it.
        job->done.set_value();
    });
    m_inFlight.push_back(std::move(job));
}

TextPieces::Converted TextPieces::takeOldest()
{
    const std::shared_ptr<Job> job = std::move(m_inFlight.front());
    m_inFlight.pop_front();
    job->done.get_future().wait();
    return std::move(job->result);
}
