/*
 * Counts, over any number of add calls, the characters that sit in one of two fixed tables, one
 * per script, and names the language from the larger count. The tables are sorted on first use so
 * that each lookup is a binary search, and the two running counts are the state the calls share.
 */
#include "BookLanguage.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// Each side sorted once, searched by halves.
template <std::size_t N> std::array<char16_t, N - 1> sorted(const char16_t (&chars)[N])
{
    // The literal's closing zero is left out, hence N - 1: it is no character to look for.
    std::array<char16_t, N - 1> result {};
    std::copy(chars, chars + N - 1, result.begin());
    std::sort(result.begin(), result.end());
    return result;
}

// clang-format off
constexpr char16_t SimplifiedOnly[] =
    u"这来国说们为时会过学对没还无见经头从动两长样现将与进实点声话儿问机给业间电门东听气关内却军产体处总场师书员华报"
    u"马张难数车应计亲务记边风许觉题统请爱让认论义结连远资队带条变联权该领传红决达办运强区转众轻语满写识黄脸钱设双议际"
    u"则单导网专谁读飞观争组视济离虽编宝谈随剑讲杀调终乐级鸟鱼龙脑伤银铁错闭闻阵阳阴隐险";
// The same in Traditional, and Taiwan's 為 and 眾 beside 爲 and 衆.
constexpr char16_t TraditionalOnly[] =
    u"這來國說們爲時會過學對沒還無見經頭從動兩長樣現將與進實點聲話兒問機給業間電門東聽氣關內卻軍產體處總場師書員華報"
    u"馬張難數車應計親務記邊風許覺題統請愛讓認論義結連遠資隊帶條變聯權該領傳紅決達辦運強區轉衆輕語滿寫識黃臉錢設雙議際"
    u"則單導網專誰讀飛觀爭組視濟離雖編寶談隨劍講殺調終樂級鳥魚龍腦傷銀鐵錯閉聞陣陽陰隱險為眾";
// clang-format on

template <typename Set> bool holds(const Set &set, char16_t c)
{
    return std::binary_search(set.begin(), set.end(), c);
}

} // namespace

void ScriptTally::add(QStringView text)
{
    static const auto simplified = sorted(SimplifiedOnly);
    static const auto traditional = sorted(TraditionalOnly);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Both tables lie within this range, so ASCII, punctuation and surrogate halves skip the
        // two searches.
        if (u < 0x4E00 || u > 0x9FFF)
            continue;
        if (holds(simplified, u))
            ++m_simplified;
        else if (holds(traditional, u))
            ++m_traditional;
    }
}

QString ScriptTally::language() const
{
    return m_traditional > m_simplified ? QStringLiteral("zh-TW") : QStringLiteral("zh-CN");
}
