/*
 * Translates the merge's option values into text keys and back, from one table per enum. Two
 * templates search a table from either side, and the public functions only pick the table and, for
 * reading, the case rule. Both directions share the same rows, so a key that is written can be
 * read back.
 */
#include "OptionKeys.h"

#include <utility>

namespace {

constexpr std::pair<OutputEncoding, const char *> EncodingKeys[] = {
    { OutputEncoding::Unchanged, "unchanged" },
    { OutputEncoding::Utf8, "utf-8" },
    { OutputEncoding::Utf8Bom, "utf-8-bom" },
    { OutputEncoding::Gb18030, "gb18030" },
    { OutputEncoding::Big5, "big5" },
};
constexpr std::pair<OutputLineBreaks, const char *> LineBreakKeys[] = {
    { OutputLineBreaks::Keep, "keep" },
    { OutputLineBreaks::CrLf, "crlf" },
    { OutputLineBreaks::Lf, "lf" },
};
constexpr std::pair<ChineseConversion, const char *> ConversionKeys[] = {
    { ChineseConversion::None, "none" },
    { ChineseConversion::ToSimplified, "to-simplified" },
    { ChineseConversion::ToTraditional, "to-traditional" },
    { ChineseConversion::ToTaiwan, "to-taiwan" },
};

// A value without a row gives a null string, so an enumerator added without one still compiles but
// has no key.
template <typename Enum, size_t N> QString keyOf(const std::pair<Enum, const char *> (&keys)[N], Enum value)
{
    for (const auto &[e, key] : keys) {
        if (e == value)
            return QString::fromLatin1(key);
    }
    return QString();
}

template <typename Enum, size_t N>
std::optional<Enum> valueOf(const std::pair<Enum, const char *> (&keys)[N], QStringView key, Qt::CaseSensitivity cs)
{
    // The whole key must match: "utf-8-bom" passes over the "utf-8" row and finds its own.
    for (const auto &[e, name] : keys) {
        if (key.compare(QLatin1StringView(name), cs) == 0)
            return e;
    }
    return std::nullopt;
}

} // namespace

QString outputEncodingKey(OutputEncoding encoding)
{
    return keyOf(EncodingKeys, encoding);
}

std::optional<OutputEncoding> outputEncodingForKey(QStringView key)
{
    return valueOf(EncodingKeys, key, Qt::CaseInsensitive);
}

QString outputLineBreaksKey(OutputLineBreaks lineBreaks)
{
    return keyOf(LineBreakKeys, lineBreaks);
}

std::optional<OutputLineBreaks> outputLineBreaksForKey(QStringView key)
{
    return valueOf(LineBreakKeys, key, Qt::CaseInsensitive);
}

QString chineseConversionKey(ChineseConversion conversion)
{
    return keyOf(ConversionKeys, conversion);
}

std::optional<ChineseConversion> chineseConversionForKey(QStringView key)
{
    // Unlike the other two options, case counts here: "None" gives nullopt, "none" gives
    // ChineseConversion::None.
    return valueOf(ConversionKeys, key, Qt::CaseSensitive);
}
