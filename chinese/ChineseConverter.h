#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class PhraseConverter;

enum class ChineseConversion {
    None,
    ToSimplified, // t2s.json
    ToTraditional, // s2t.json
    ToTaiwan, // s2twp.json: Taiwan's characters and words (软件 → 軟體)
};

// Converts UTF-8 text between Simplified and Traditional Chinese with OpenCC's
// phrase dictionaries (发展 → 發展 but 头发 → 頭髮), fed in chunks of any size.
// A line is converted only once it is complete, so no phrase is split between
// chunks; a line longer than maxHeldBack() is cut, after sentence punctuation
// where it has some. Line breaks, bytes outside CJK text and bytes that are not
// UTF-8 come out unchanged. Each conversion's dictionaries are loaded once per
// process and shared; converters may run on any thread.
class ChineseConverter
{
public:
    explicit ChineseConverter(ChineseConversion conversion);
    ~ChineseConverter();
    ChineseConverter(const ChineseConverter &) = delete;
    ChineseConverter &operator=(const ChineseConverter &) = delete;

    // False when the conversion's dictionaries could not be loaded; such a
    // converter passes the text through unchanged.
    bool isValid() const { return m_valid; }
    // The file that could not be loaded (native separators), for a message.
    QString errorString() const { return m_errorString; }

    void feed(QByteArrayView utf8, QByteArray &out);
    // After the last chunk: converts what was held back.
    void finish(QByteArray &out);

    // Where the dictionaries are read from: the "opencc" folder beside the
    // program on Windows, OpenCC's data folder on Linux. Tests and benchmarks
    // may point elsewhere; an empty folder restores the default.
    static QString dictionaryFolder();
    static void setDictionaryFolder(const QString &folder);

    // The longest run without a line break that is converted whole.
    static constexpr qsizetype maxHeldBack() { return 64 * 1024; }

private:
    qsizetype convertLines(QByteArrayView text, QByteArray &out, bool last);
    void convertText(QByteArrayView text, QByteArray &out);

    std::shared_ptr<const PhraseConverter> m_converter;
    QByteArray m_held; // the unfinished line
    QString m_errorString;
    bool m_valid = true;
};
