#pragma once

#include "PhraseTrie.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <vector>

// A conversion as OpenCC's configurations describe it, done over PhraseTries:
// the text is cut into segments by longest match over the segmentation's
// dictionaries, then each step of the chain converts each segment on its own,
// by longest match over its dictionaries (the first of a step's dictionaries
// that matches at a place wins, as in OpenCC's groups), a character without a
// match copied. Segments never merge, so a phrase is never matched across two.
class PhraseConverter
{
public:
    using Dictionaries = std::vector<std::shared_ptr<const PhraseTrie>>;

    PhraseConverter(Dictionaries segmentation, std::vector<Dictionaries> chain);

    // Appends the conversion of text, well-formed UTF-8 without NUL.
    void convert(QByteArrayView text, QByteArray &out) const;

private:
    // Where segments end, as offsets into the text they cut.
    using Ends = std::vector<qsizetype>;

    void segmentAndConvertFirst(QByteArrayView text, QByteArray &out, Ends *ends) const;
    static void convertSegment(const Dictionaries &dictionaries, QByteArrayView segment, QByteArray &out);

    Dictionaries m_segmentation;
    std::vector<Dictionaries> m_chain;
    // The first step's dictionaries after those the segmentation also uses
    // first, in the same order: a segment the segmentation matched converts
    // to its value, and elsewhere only these can match.
    Dictionaries m_firstStepRest;
    bool m_firstStepSharesSegmentation = false;
};
