#pragma once

#include <QString>

#include <memory>

namespace opencc {
class Converter;
}
class PhraseConverter;

template<typename Converter>
struct Loaded
{
    std::shared_ptr<const Converter> converter; // null when loading failed
    QString failedFile; // then the file at fault
};

// The conversion an OpenCC configuration (such as "t2s.json") in folder
// describes, over PhraseTries built from its dictionaries. Loaded once per
// process: later calls, from any thread, share it, and dictionaries two
// configurations name are loaded once. A failure is not kept, so a folder
// filled in later is read then.
Loaded<PhraseConverter> loadPhraseConverter(const QString &folder, const QString &configName);

// The same configuration as OpenCC's own converter over the same files: what
// PhraseConverter must give byte for byte, for the tests that compare them.
Loaded<opencc::Converter> loadOpenccConverter(const QString &folder, const QString &configName);
