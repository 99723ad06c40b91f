#pragma once

#include "HeadingEncoder.h"
#include "MergeOptions.h"
#include "MergeSink.h"
#include "OutputEncoder.h"

#include <QByteArray>

#include <memory>

class MergeRunState;
class OutputTarget;

// The output as one text file: the inputs' bytes joined as they are (the
// kernel copying what it can), or their decoded text written in the output's
// encoding and line breaks. Small inputs are gathered in one buffer and
// written together, which saves a write per input; memory stays at its size
// whatever the inputs are.
class TextOutput : public MergeSink
{
public:
    // options as normalized(): converts() says whether inputs are decoded.
    TextOutput(MergeRunState &state, OutputTarget &target, const MergeOptions &options);
    ~TextOutput() override;

    bool needsText() const override { return false; }
    bool start() override;
    bool beginInput(const MergeInput &input) override;
    bool addedText(const QString &text) override;
    bool text(QByteArrayView utf8) override;
    bool bytes(QByteArrayView bytes) override { return put(bytes); }
    bool copy(FileIo::InputFile &in) override;
    bool endInput(InputEnd *end) override;
    bool finish() override;

private:
    bool putHeading(const QString &text, TextEncoding encoding);
    bool putAfterMark(FileIo::InputFile &in);
    bool copyRestInKernel(FileIo::InputFile &in);
    bool failUnencodable(char32_t character, qint64 line);
    qint64 readInput(FileIo::InputFile &in, char *data, qint64 maxSize);
    bool put(QByteArrayView bytes);
    bool flush();

    MergeRunState &m_state;
    OutputTarget &m_target;
    const OutputEncoding m_encoding;
    // Only when decoding: the text written in the output's encoding.
    std::unique_ptr<OutputEncoder> m_encoder;
    HeadingEncoder m_headings;
    const MergeInput *m_input = nullptr; // the current one, until its endInput()
    // Not decoding: a heading waits for the byte-order mark the input starts with.
    QByteArray m_heading;
    QByteArray m_encoded;
    QByteArray m_buffer;
    qint64 m_fill = 0;
};
