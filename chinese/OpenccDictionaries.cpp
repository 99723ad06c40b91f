#include "OpenccDictionaries.h"

#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
#include "PrefixDictionary.h"
#endif

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <opencc/Conversion.hpp>
#include <opencc/ConversionChain.hpp>
#include <opencc/Converter.hpp>
#include <opencc/DictGroup.hpp>
#include <opencc/Exception.hpp>
#include <opencc/MaxMatchSegmentation.hpp>
#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
#include <opencc/TextDict.hpp>
#else
#include <opencc/MarisaDict.hpp>
#endif

#include <cstdio>
#include <exception>
#include <list>
#include <map>
#include <mutex>

using namespace Qt::StringLiterals;

// OpenCC's own Config opens the configuration and each dictionary by a narrow
// path, which Windows reads in the ANSI code page: a folder such as
// C:\Users\张三\… on a system whose code page lacks those characters could not
// be read. So the configuration is read here and each dictionary is handed to
// OpenCC as an open FILE, opened by its UTF-16 path on Windows. Only what the
// configurations shipped use is understood: "mmseg" segmentation and "ocd2"
// dictionaries (Debian's, on Linux) or "text" ones (Windows, whose OpenCC is
// built without marisa-trie; each is answered by a PrefixDictionary over the
// entries TextDict reads), alone or in a "group".

namespace {

struct Failure
{
    QString file;
};

struct Cache
{
    std::mutex mutex;
    std::map<QString, std::shared_ptr<const opencc::Converter>> converters; // by configuration path
    std::map<QString, opencc::DictPtr> dictionaries; // by file path
};

Cache &cache()
{
    static Cache c;
    return c;
}

FILE *openForReading(const QString &path)
{
#ifdef Q_OS_WIN
    return _wfopen(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()), L"rb");
#else
    return std::fopen(QFile::encodeName(path).constData(), "rb");
#endif
}

class ConfigReader
{
public:
    ConfigReader(Cache &cache, const QString &folder, const QString &configPath)
        : m_cache(cache)
        , m_folder(folder)
        , m_configPath(configPath)
    { }

    // Throws Failure.
    std::shared_ptr<const opencc::Converter> read()
    {
        QFile file(m_configPath);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure { m_configPath };
        const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject segmentation = config.value("segmentation"_L1).toObject();
        const QJsonArray chain = config.value("conversion_chain"_L1).toArray();
        if (segmentation.value("type"_L1).toString() != "mmseg"_L1 || chain.isEmpty())
            throw Failure { m_configPath };

        std::list<opencc::ConversionPtr> conversions;
        for (const QJsonValue &step : chain)
            conversions.push_back(std::make_shared<opencc::Conversion>(dictionary(step.toObject().value("dict"_L1))));
        return std::make_shared<opencc::Converter>(config.value("name"_L1).toString().toStdString(),
            std::make_shared<opencc::MaxMatchSegmentation>(dictionary(segmentation.value("dict"_L1))),
            std::make_shared<opencc::ConversionChain>(conversions));
    }

private:
    opencc::DictPtr dictionary(const QJsonValue &value)
    {
        const QJsonObject dict = value.toObject();
        const QString type = dict.value("type"_L1).toString();
        if (type == "group"_L1) {
            std::list<opencc::DictPtr> members;
            for (const QJsonValue &member : dict.value("dicts"_L1).toArray())
                members.push_back(dictionary(member));
            if (members.empty())
                throw Failure { m_configPath };
            return std::make_shared<opencc::DictGroup>(members);
        }
        const QString name = dict.value("file"_L1).toString();
#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
        const QString knownType = u"text"_s;
#else
        const QString knownType = u"ocd2"_s;
#endif
        if (type != knownType || name.isEmpty())
            throw Failure { m_configPath };
        return fileDictionary(m_folder + u'/' + name, dict.value("size"_L1).toInteger(-1));
    }

    // A text dictionary cut short would still parse: its size, when the
    // configuration gives it, tells.
    opencc::DictPtr fileDictionary(const QString &path, qint64 size)
    {
        const auto known = m_cache.dictionaries.find(path);
        if (known != m_cache.dictionaries.end())
            return known->second;
        if (size >= 0 && QFileInfo(path).size() != size)
            throw Failure { path };
        FILE *file = openForReading(path);
        if (!file)
            throw Failure { path };
        opencc::DictPtr dict;
        try {
#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
            dict = std::make_shared<PrefixDictionary>(opencc::TextDict::NewFromFile(file)->GetLexicon());
#else
            dict = opencc::MarisaDict::NewFromFile(file);
#endif
        } catch (const opencc::Exception &) {
        } catch (const std::exception &) { // marisa's own, or out of memory for a damaged size
        }
        std::fclose(file);
        if (!dict)
            throw Failure { path };
        m_cache.dictionaries.emplace(path, dict);
        return dict;
    }

    Cache &m_cache;
    QString m_folder;
    QString m_configPath;
};

} // namespace

LoadedConverter loadOpenccConverter(const QString &folder, const QString &configName)
{
    const QString configPath = folder + u'/' + configName;
    Cache &c = cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    const auto known = c.converters.find(configPath);
    if (known != c.converters.end())
        return { known->second, {} };
    try {
        auto converter = ConfigReader(c, folder, configPath).read();
        c.converters.emplace(configPath, converter);
        return { converter, {} };
    } catch (const Failure &failure) {
        return { nullptr, QDir::toNativeSeparators(failure.file) };
    }
}
