#pragma once

#include "BookRules.h"
#include "MergeOptions.h"
#include "MergeSink.h"

#include <QStringList>

#include <memory>

class EpubWriter;
class MergeRunState;
class OutputTarget;
class TextChain;

// The output as an EPUB book (epub/EpubWriter): each input a chapter, titled
// by its heading or its file's name (through the text steps that apply to
// added text, so a 简繁 conversion converts titles too), the folders they
// come from as volumes (BookRules), the zip written through the target like
// any other output. Text the merge adds between inputs has no place in a
// book and is left out. The cover, title and author are checked in start(),
// before a byte is written.
class EpubOutput : public MergeSink
{
public:
    // options as normalized(); chain: the merge's, built before the first input.
    EpubOutput(MergeRunState &state, OutputTarget &target, const MergeOptions &options, const QStringList &inputs,
        TextChain &chain);
    ~EpubOutput() override;

    bool needsText() const override { return true; }
    bool start() override;
    bool beginInput(const MergeInput &input) override;
    bool addedText(const QString &) override { return true; }
    bool text(QByteArrayView utf8) override;
    bool bytes(QByteArrayView bytes) override;
    bool copy(FileIo::InputFile &in) override;
    bool endInput(InputEnd *end) override;
    bool finish() override;

private:
    bool checkBookText();
    bool readCover(QByteArray *bytes);
    bool written();

    MergeRunState &m_state;
    OutputTarget &m_target;
    const MergeOptions &m_options;
    const QStringList &m_inputs;
    TextChain &m_chain;
    const BookLayout m_layout;
    std::unique_ptr<EpubWriter> m_writer;
    int m_volume = -1;
};
