// The Simplified/Traditional converter against OpenCC's own converter over the
// same dictionaries: the same bytes out for any text, fed whole or in two
// pieces. Raw input that is UTF-8 without NUL is taken as it is; other input
// is read as a list of characters from a set that starts many phrases (and
// some that are not Chinese), so that most runs reach deep into the
// dictionaries.
#include "ChineseConverter.h"
#include "Encodings.h"
#include "FuzzSupport.h"
#include "OpenccDictionaries.h"

#include <QString>

#include <opencc/Converter.hpp>

#include <string>

namespace {

const char *const Characters[] = { "头", "发", "展", "后", "来", "皇", "干", "净", "活", "里", "面", "系", "只", "台",
    "钟", "表", "松", "准", "历", "云", "复", "杂", "于", "是", "着", "软", "件", "内", "存", "鼠", "标", "打", "印",
    "机", "数", "据", "库", "网", "络", "信", "息", "出", "租", "车", "自", "行", "一", "个", "的", "了", "在", "人",
    "們", "髮", "發", "後", "裏", "乾", "幹", "鬆", "著", "體", "記", "憶", "𠮷", "é", "a", " ", "\n", "，", "。", "“",
    "”", "說", "话", "話", "国", "國", "学", "學", "门", "門", "开", "開", "关", "關", "为", "為", "么", "麼", "这",
    "這", "样", "樣", "时", "時", "候", "间", "間", "问", "問", "题", "題", "东", "東", "西", "地", "方" };
constexpr size_t CharacterCount = sizeof Characters / sizeof *Characters;

QByteArray textFrom(QByteArrayView raw)
{
    bool invalid = false;
    if (completeCharacters(ByteStructure::Utf8, raw, &invalid) == raw.size() && !raw.contains('\0'))
        return raw.toByteArray();
    QByteArray text;
    for (const char byte : raw)
        text += Characters[uchar(byte) % CharacterCount];
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput in(data, size);
    const unsigned which = in.byte() % 3;
    const unsigned cutSeed = in.byte() | in.byte() << 8;
    // Lines stay below the length at which the converter cuts them.
    const QByteArray text = textFrom(in.rest()).left(ChineseConverter::maxHeldBack() / 2);

    const ChineseConversion conversions[] = { ChineseConversion::ToTraditional, ChineseConversion::ToSimplified,
        ChineseConversion::ToTaiwan };
    const char16_t *configs[] = { u"s2t.json", u"t2s.json", u"s2twp.json" };
    static_assert(sizeof conversions / sizeof *conversions == 3);
    const auto reference = loadOpenccConverter(ChineseConverter::dictionaryFolder(), QString::fromUtf16(configs[which]));
    FUZZ_CHECK(reference.converter);
    const std::string expected = reference.converter->Convert(text.toStdString());

    ChineseConverter converter(conversions[which]);
    FUZZ_CHECK(converter.isValid());
    QByteArray whole;
    converter.feed(text, whole);
    converter.finish(whole);
    FUZZ_CHECK(whole == QByteArrayView(expected.data(), qsizetype(expected.size())));

    const qsizetype cut = text.isEmpty() ? 0 : qsizetype(cutSeed) % text.size();
    QByteArray pieces;
    converter.feed(QByteArrayView(text).first(cut), pieces);
    converter.feed(QByteArrayView(text).sliced(cut), pieces);
    converter.finish(pieces);
    FUZZ_CHECK(pieces == whole);
    return 0;
}
