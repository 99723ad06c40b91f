#pragma once

#include <QString>

#include <memory>

namespace opencc {
class Converter;
}

struct LoadedConverter
{
    std::shared_ptr<const opencc::Converter> converter; // null when loading failed
    QString failedFile; // then the file at fault
};

// The converter an OpenCC configuration (such as "t2s.json") in folder
// describes. Loaded once per process: later calls, from any thread, share it,
// and dictionaries two configurations name are loaded once. A failure is not
// kept, so a folder filled in later is read then.
LoadedConverter loadOpenccConverter(const QString &folder, const QString &configName);
