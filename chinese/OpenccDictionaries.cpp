#include "OpenccDictionaries.h"

#include "PhraseConverter.h"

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
#include <opencc/Lexicon.hpp>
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
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

// OpenCC's own Config opens the configuration and each dictionary by a narrow
// path, which Windows reads in the ANSI code page: a folder such as
// C:\Users\张三\… on a system whose code page lacks those characters could not
// be read. So the configuration is read here and each dictionary is handed to
// OpenCC as an open FILE, opened by its UTF-16 path on Windows. Only what the
// configurations shipped use is understood: "mmseg" segmentation and "ocd2"
// dictionaries (Debian's, on Linux) or "text" ones (Windows, whose OpenCC is
// built without marisa-trie), alone or in a "group". OpenCC reads each
// dictionary's entries; the conversion runs over a PhraseTrie built from them.
// OpenCC's own converter over the same files (each text dictionary answered
// by a PrefixDictionary, which finds what TextDict finds without its
// allocations) is kept as the reference it is compared with.

namespace {

struct Failure
{
    QString file;
};

struct DictionaryFile
{
    QString path;
    qint64 size; // -1 when the configuration does not say
};

// A configuration's dictionaries, groups flattened (a group's first match
// wins, so a group in a group is the same as its members in its place).
struct ConfigSteps
{
    QString name;
    std::vector<DictionaryFile> segmentation;
    std::vector<std::vector<DictionaryFile>> chain;
};

struct Cache
{
    std::mutex mutex;
    std::map<QString, std::shared_ptr<const PhraseConverter>> converters; // by configuration path
    std::map<QString, std::shared_ptr<const PhraseTrie>> tries; // by file path
    std::map<QString, std::shared_ptr<const opencc::Converter>> references;
    std::map<QString, opencc::DictPtr> dictionaries;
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
    ConfigReader(const QString &folder, const QString &configPath)
        : m_folder(folder)
        , m_configPath(configPath)
    { }

    // Throws Failure.
    ConfigSteps read()
    {
        QFile file(m_configPath);
        if (!file.open(QIODevice::ReadOnly))
            throw Failure { m_configPath };
        const QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonObject segmentation = config.value("segmentation"_L1).toObject();
        const QJsonArray chain = config.value("conversion_chain"_L1).toArray();
        if (segmentation.value("type"_L1).toString() != "mmseg"_L1 || chain.isEmpty())
            throw Failure { m_configPath };
        ConfigSteps steps;
        steps.name = config.value("name"_L1).toString();
        collect(segmentation.value("dict"_L1), steps.segmentation);
        for (const QJsonValue &step : chain) {
            steps.chain.emplace_back();
            collect(step.toObject().value("dict"_L1), steps.chain.back());
        }
        return steps;
    }

private:
    void collect(const QJsonValue &value, std::vector<DictionaryFile> &files)
    {
        const QJsonObject dict = value.toObject();
        const QString type = dict.value("type"_L1).toString();
        if (type == "group"_L1) {
            const QJsonArray members = dict.value("dicts"_L1).toArray();
            if (members.isEmpty())
                throw Failure { m_configPath };
            for (const QJsonValue &member : members)
                collect(member, files);
            return;
        }
        const QString name = dict.value("file"_L1).toString();
#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
        const QString knownType = u"text"_s;
#else
        const QString knownType = u"ocd2"_s;
#endif
        if (type != knownType || name.isEmpty())
            throw Failure { m_configPath };
        files.push_back({ m_folder + u'/' + name, dict.value("size"_L1).toInteger(-1) });
    }

    QString m_folder;
    QString m_configPath;
};

// OpenCC's reading of one dictionary file. A text dictionary cut short would
// still parse: its size, when the configuration gives it, tells.
template<typename Use>
auto readDictionary(const DictionaryFile &file, Use use)
{
    if (file.size >= 0 && QFileInfo(file.path).size() != file.size)
        throw Failure { file.path };
    FILE *f = openForReading(file.path);
    if (!f)
        throw Failure { file.path };
    decltype(use(opencc::DictPtr())) result {};
    try {
#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
        result = use(opencc::TextDict::NewFromFile(f));
#else
        result = use(opencc::MarisaDict::NewFromFile(f));
#endif
    } catch (const opencc::Exception &) {
    } catch (const std::exception &) { // marisa's own, or out of memory for a damaged size
    }
    std::fclose(f);
    if (!result)
        throw Failure { file.path };
    return result;
}

std::shared_ptr<const PhraseTrie> trie(Cache &c, const DictionaryFile &file)
{
    auto &known = c.tries[file.path];
    if (!known) {
        known = readDictionary(file, [](const opencc::DictPtr &dict) {
            std::vector<std::pair<std::string, std::string>> entries;
            const opencc::LexiconPtr lexicon = dict->GetLexicon();
            entries.reserve(lexicon->Length());
            for (const auto &entry : *lexicon)
                entries.emplace_back(entry->Key(), entry->GetDefault());
            return std::make_shared<const PhraseTrie>(entries);
        });
    }
    return known;
}

PhraseConverter::Dictionaries tries(Cache &c, const std::vector<DictionaryFile> &files)
{
    PhraseConverter::Dictionaries result;
    for (const DictionaryFile &file : files)
        result.push_back(trie(c, file));
    return result;
}

opencc::DictPtr openccDictionary(Cache &c, const std::vector<DictionaryFile> &files)
{
    std::list<opencc::DictPtr> members;
    for (const DictionaryFile &file : files) {
        opencc::DictPtr &known = c.dictionaries[file.path];
        if (!known) {
            known = readDictionary(file, [](const opencc::DictPtr &dict) -> opencc::DictPtr {
#ifdef TXTMERGE_OPENCC_TEXT_DICTIONARIES
                return std::make_shared<PrefixDictionary>(dict->GetLexicon());
#else
                return dict;
#endif
            });
        }
        members.push_back(known);
    }
    if (members.size() == 1)
        return members.front();
    return std::make_shared<opencc::DictGroup>(members);
}

template<typename Converter, typename Build>
Loaded<Converter> load(std::map<QString, std::shared_ptr<const Converter>> Cache::*converters, const QString &folder,
    const QString &configName, Build build)
{
    const QString configPath = folder + u'/' + configName;
    Cache &c = cache();
    const std::lock_guard<std::mutex> lock(c.mutex);
    auto &known = c.*converters;
    if (const auto found = known.find(configPath); found != known.end())
        return { found->second, {} };
    try {
        std::shared_ptr<const Converter> converter = build(c, ConfigReader(folder, configPath).read());
        known.emplace(configPath, converter);
        return { converter, {} };
    } catch (const Failure &failure) {
        // A trie made before the failure stays: the file it came from was read whole.
        return { nullptr, QDir::toNativeSeparators(failure.file) };
    }
}

} // namespace

Loaded<PhraseConverter> loadPhraseConverter(const QString &folder, const QString &configName)
{
    return load(&Cache::converters, folder, configName, [](Cache &c, const ConfigSteps &steps) {
        std::vector<PhraseConverter::Dictionaries> chain;
        for (const auto &step : steps.chain)
            chain.push_back(tries(c, step));
        return std::make_shared<const PhraseConverter>(tries(c, steps.segmentation), std::move(chain));
    });
}

Loaded<opencc::Converter> loadOpenccConverter(const QString &folder, const QString &configName)
{
    return load(&Cache::references, folder, configName, [](Cache &c, const ConfigSteps &steps) {
        std::list<opencc::ConversionPtr> conversions;
        for (const auto &step : steps.chain)
            conversions.push_back(std::make_shared<opencc::Conversion>(openccDictionary(c, step)));
        return std::make_shared<const opencc::Converter>(steps.name.toStdString(),
            std::make_shared<opencc::MaxMatchSegmentation>(openccDictionary(c, steps.segmentation)),
            std::make_shared<opencc::ConversionChain>(conversions));
    });
}
