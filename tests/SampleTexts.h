/*
 * Hands out fixed passages, one function per language or kind of text, each call building a new
 * list. Most functions return Unicode text alone, which the caller has to encode before a detector
 * can see it as legacy bytes. koreanUhc() and koreanMixed() return EncodedText instead, where text
 * and bytes state the same passage twice and have to be changed together. There is no shared state
 * and no order of calls.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Real-looking passages per language, for detection fixtures and the
// detector comparison in bench/. Each is plain prose of one or two sentences;
// none uses a character outside the legacy encoding it is meant for.
namespace SampleTexts {

inline QStringList simplifiedChinese()
{
    // The rows differ in kind, from fiction and statistics to a software description and a service
    // notice, so their vocabulary and punctuation vary.
    return {
        QStringLiteral("第一章 风雨夜归人。那天晚上雨下得很大，街上几乎没有行人。李明撑着一把旧伞，沿着河边慢慢地往家走，心里想着白天发生的事情。"),
        QStringLiteral("根据国家统计局发布的数据，今年前三季度全国居民人均可支配收入比上年同期名义增长百分之六点三，扣除价格因素实际增长百分之五点九。"),
        QStringLiteral("这款软件可以把多个文本文件按照列表中的顺序合并成一个文件，支持拖放操作，也可以在合并前调整文件的先后次序。"),
        QStringLiteral("春天来了，山坡上的桃花开得正艳，孩子们在田野里放风筝，老人们坐在村口的大树下晒太阳、聊家常。"),
        QStringLiteral("请注意：系统将于本周六凌晨两点至六点进行维护升级，届时网站将暂停服务，给您带来的不便敬请谅解。"),
        QStringLiteral("他打开那封信，只见上面写着短短几行字：明日午时，城南旧庙相见，此事关系重大，切勿告诉任何人。"),
    };
}

inline QStringList traditionalChinese()
{
    // The first row is much the shortest: 13 characters, 26 bytes in Big5, which gives a detector
    // little to count. Four of the others retell passages of simplifiedChinese() in Traditional
    // characters, so there the script differs far more than the content.
    return {
        QStringLiteral("這是繁體中文小說，第一章。"),
        QStringLiteral("那天晚上雨下得很大，街上幾乎沒有行人。李明撐著一把舊傘，沿著河邊慢慢地往家走，心裡想著白天發生的事情。"),
        QStringLiteral("根據行政院主計總處公布的資料，今年第三季經濟成長率為百分之二點三，優於先前的預測，出口表現尤其亮眼。"),
        QStringLiteral("本軟體可以將多個文字檔依照清單中的順序合併成一個檔案，支援拖放操作，也可以在合併之前調整檔案的先後次序。"),
        QStringLiteral("春天來了，山坡上的桃花開得正豔，孩子們在田野裡放風箏，老人們坐在村口的大樹下曬太陽、聊家常。"),
        QStringLiteral("他打開那封信，只見上面寫著短短幾行字：明日午時，城南舊廟相見，此事關係重大，切勿告訴任何人。"),
    };
}

inline QStringList japanese()
{
    // Every row has hiragana among its kanji, which is what sets it apart from Chinese; katakana
    // is not in all of them, so a check must not count on it.
    return {
        QStringLiteral("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"),
        QStringLiteral("本日は晴天なり。東京の最高気温は二十八度の予想で、午後からは南の風がやや強く吹くでしょう。お出かけの際は水分補給を忘れずに。"),
        QStringLiteral("このソフトウェアは、複数のテキストファイルを一覧の順番どおりに一つのファイルへ結合します。ドラッグアンドドロップにも対応しています。"),
        QStringLiteral("第一章　春の訪れ。桜の花が咲き始めると、町の人々は川沿いの公園に集まり、お弁当を広げて花見を楽しみます。"),
        QStringLiteral("お問い合わせいただきありがとうございます。担当者より三営業日以内にご連絡いたしますので、今しばらくお待ちください。"),
        QStringLiteral("彼は手紙を開くと、そこには短い文章が書かれていた。「明日の正午、町の南にある古い寺で会おう。誰にも言うな。」"),
    };
}

inline QStringList korean()
{
    // Hangul without Hanja, with ASCII spaces, commas, full stops and digits between the words, so
    // two-byte codes alternate with single bytes once encoded. Hanja and symbols are left to
    // koreanMixed().
    return {
        QStringLiteral("제1장 비 오는 밤. 그날 밤에는 비가 아주 많이 내려서 거리에는 사람이 거의 없었다. 민수는 낡은 우산을 쓰고 강가를 따라 천천히 집으로 걸어갔다."),
        QStringLiteral("통계청이 발표한 자료에 따르면 올해 3분기 가계의 월평균 소득은 작년 같은 기간보다 3.4퍼센트 증가한 것으로 나타났다."),
        QStringLiteral("이 프로그램은 여러 개의 텍스트 파일을 목록의 순서대로 하나의 파일로 합쳐 줍니다. 끌어서 놓기도 지원합니다."),
        QStringLiteral("봄이 오면 산비탈에 진달래가 피고, 아이들은 들판에서 연을 날리며, 어르신들은 마을 어귀의 큰 나무 아래에서 이야기를 나눕니다."),
        QStringLiteral("안녕하십니까? 문의해 주셔서 감사합니다. 담당자가 영업일 기준 사흘 안에 연락드릴 예정이오니 잠시만 기다려 주시기 바랍니다."),
        QStringLiteral("그는 편지를 열어 보았다. 거기에는 짧은 몇 줄이 적혀 있었다. 내일 정오, 남쪽의 옛 절에서 만나자. 아무에게도 말하지 마라."),
    };
}

// Korean in code page 949 (UHC) with syllables EUC-KR lacks (똠, 쓩, 햏, 뷁;
// 똘, 쌰, 뙇), with its bytes as Python's '...'.encode('cp949') gives them, so
// that the rows need no encoder of the system they run on. The detector
// library calls the first GB18030 and gives no verdict for the second.
struct EncodedText
{
    // What the bytes must decode to, character for character, line breaks included.
    QString text;
    // One or two bytes a character. The second byte of a UHC pair can be an ASCII letter, so a
    // letter found here is not always a letter of the text.
    QByteArray bytes;
};

inline QList<EncodedText> koreanUhc()
{
    // The literals are broken where a hex escape meets a character that is itself a hex digit:
    // "\xA6" followed directly by "3" would be read as one escape, too large for a char. The same
    // goes for c and d, which are second bytes here: 똠 is 0x8C and "c", 햏 is 0xC1 and "d". EUC-KR
    // keeps both bytes at 0xA1 or above, so neither pair fits it. X is no hex digit and can follow
    // its escape directly.
    return {
        {QStringLiteral("제3장 똠방각하. 쓩 하고 날아간 종이비행기는 햏햏 웃던 아이들의 머리 위를 지나 뷁 소리를 내며 떨어졌다."),
         QByteArray("\xC1\xA6"
                    "3\xC0\xE5 \x8C"
                    "c\xB9\xE6\xB0\xA2\xC7\xCF. \xBE\xB1 \xC7\xCF\xB0\xED \xB3\xAF\xBE\xC6\xB0\xA3 \xC1\xBE\xC0\xCC\xBA\xF1"
                    "\xC7\xE0\xB1\xE2\xB4\xC2 \xC1"
                    "d\xC1"
                    "d \xBF\xF4\xB4\xF8 \xBE\xC6\xC0\xCC\xB5\xE9\xC0\xC7 \xB8\xD3\xB8\xAE \xC0\xA7\xB8\xA6 \xC1\xF6\xB3\xAA "
                    "\x94\xEE \xBC\xD2\xB8\xAE\xB8\xA6 \xB3\xBB\xB8\xE7 \xB6\xB3\xBE\xEE\xC1\xB3\xB4\xD9.")},
        {QStringLiteral("똘똘한 막내는 쌰쌰 소리를 내며 골목을 뛰어가다가 꽈당 넘어졌지만, 곧 일어나 뙇 하고 웃어 보였다."),
         QByteArray("\xB6\xCA\xB6\xCA\xC7\xD1 \xB8\xB7\xB3\xBB\xB4\xC2 \x9BX\x9BX \xBC\xD2\xB8\xAE\xB8\xA6 \xB3\xBB\xB8\xE7 "
                    "\xB0\xF1\xB8\xF1\xC0\xBB \xB6\xD9\xBE\xEE\xB0\xA1\xB4\xD9\xB0\xA1 \xB2\xCA\xB4\xE7 \xB3\xD1\xBE\xEE"
                    "\xC1\xB3\xC1\xF6\xB8\xB8, \xB0\xF0 \xC0\xCF\xBE\xEE\xB3\xAA \x8C\x8D \xC7\xCF\xB0\xED \xBF\xF4\xBE\xEE "
                    "\xBA\xB8\xBF\xB4\xB4\xD9.")},
    };
}

// Korean as Windows saves it (code page 949) where Hangul, UHC's own
// syllables among it, stands beside Hanja and symbols (㉮ ㉯ ⓡ ☆ ※ 「」), as
// in forms, notices and older prose; bytes as Python's '...'.encode('cp949')
// gives them. The detector library cannot place them, and Hanja read as GBK
// are no proof of Chinese.
inline QList<EncodedText> koreanMixed()
{
    // Each row has all the kinds at once: common Hangul, syllables only UHC has, Hanja and
    // symbols. Some literals end in the middle of a pair, as "\xB0" and "\xA1" in the first row;
    // the compiler joins them, so a piece is not a unit of text. The second row has CRLF line ends
    // in both text and bytes, and they must stay alike.
    return {
        {QStringLiteral("제3장 大韓民國 憲法 第10條의 解說. ㉯ 모든 國民은 人間으로서의 尊嚴과 價値를 가진다. 똠방각하는 ☆ 표를 붙이고, ⓡ 登錄商標가 찍힌 書類를 쓩 하고 던졌다. 學生들은 햏햏 웃었다."),
         QByteArray("\xC1\xA6"
                    "3\xC0\xE5 \xD3\xDE\xF9\xDB\xDA\xC5\xCF\xD0 \xFA\xCA\xDB\xF6 \xF0\xAF"
                    "10\xF0\xC9\xC0\xC7 \xFA\xB0\xE0\xE3. \xA8\xC0 \xB8\xF0\xB5\xE7 \xCF\xD0\xDA\xC5\xC0\xBA \xEC\xD1"
                    "\xCA\xE0\xC0\xB8\xB7\xCE\xBC\xAD\xC0\xC7 \xF0\xEE\xE5\xF1\xB0\xFA \xCA\xA4\xF6\xB7\xB8\xA6 \xB0"
                    "\xA1\xC1\xF8\xB4\xD9. \x8C"
                    "c\xB9\xE6\xB0\xA2\xC7\xCF\xB4\xC2 \xA1\xD9 \xC7\xA5\xB8\xA6 \xBA\xD9\xC0\xCC\xB0\xED, \xA8\xDE "
                    "\xD4\xF4\xD6\xE2\xDF\xC2\xF8\xF6\xB0\xA1 \xC2\xEF\xC8\xF9 \xDF\xF6\xD7\xBE\xB8\xA6 \xBE\xB1 \xC7"
                    "\xCF\xB0\xED \xB4\xF8\xC1\xB3\xB4\xD9. \xF9\xCA\xDF\xE6\xB5\xE9\xC0\xBA \xC1"
                    "d\xC1"
                    "d \xBF\xF4\xBE\xFA\xB4\xD9.")},
        {QStringLiteral("※ 注意事項 ☆★\r\n㉮ 申請期間: 3月 2日부터 똘똘한 學生만 받습니다.\r\n㉯ 提出書類: 履歷書 1部, 사진 2枚 (뷁 소리 나지 않게).\r\nⓡ 表示는 登錄된 商標입니다."),
         QByteArray("\xA1\xD8 \xF1\xBC\xEB\xF2\xDE\xC0\xFA\xA3 \xA1\xD9\xA1\xDA\r\n\xA8\xBF \xE3\xE9\xF4\xEB\xD1\xA2"
                    "\xCA\xE0: 3\xEA\xC5 2\xEC\xED\xBA\xCE\xC5\xCD \xB6\xCA\xB6\xCA\xC7\xD1 \xF9\xCA\xDF\xE6\xB8\xB8 "
                    "\xB9\xDE\xBD\xC0\xB4\xCF\xB4\xD9.\r\n\xA8\xC0 \xF0\xAB\xF5\xF3\xDF\xF6\xD7\xBE: \xD7\xDB\xD5\xF6"
                    "\xDF\xF6 1\xDD\xBB, \xBB\xE7\xC1\xF8 2\xD8\xDD (\x94\xEE \xBC\xD2\xB8\xAE \xB3\xAA\xC1\xF6 \xBE"
                    "\xCA\xB0\xD4).\r\n\xA8\xDE \xF8\xFA\xE3\xC6\xB4\xC2 \xD4\xF4\xD6\xE2\xB5\xC8 \xDF\xC2\xF8\xF6"
                    "\xC0\xD4\xB4\xCF\xB4\xD9.")},
        {QStringLiteral("서울 鐘路區의 옛 골목에서 쌰쌰 소리가 났다. 金先生은 ☆표 달린 冊을 펼쳐 ㉯항을 읽었다. 「人生은 짧고 藝術은 길다」 하고 뙇 웃으며, ⓡ표시 붙은 筆箱을 닫았다."),
         QByteArray("\xBC\xAD\xBF\xEF \xF1\xA4\xD6\xD8\xCF\xA1\xC0\xC7 \xBF\xBE \xB0\xF1\xB8\xF1\xBF\xA1\xBC\xAD \x9B"
                    "X\x9BX \xBC\xD2\xB8\xAE\xB0\xA1 \xB3\xB5\xB4\xD9. \xD1\xD1\xE0\xBB\xDF\xE6\xC0\xBA \xA1\xD9\xC7"
                    "\xA5 \xB4\xDE\xB8\xB0 \xF3\xFC\xC0\xBB \xC6\xEE\xC3\xC4 \xA8\xC0\xC7\xD7\xC0\xBB \xC0\xD0\xBE"
                    "\xFA\xB4\xD9. \xA1\xB8\xEC\xD1\xDF\xE6\xC0\xBA \xC2\xAA\xB0\xED \xE7\xDD\xE2\xFA\xC0\xBA \xB1"
                    "\xE6\xB4\xD9\xA1\xB9 \xC7\xCF\xB0\xED \x8C\x8D \xBF\xF4\xC0\xB8\xB8\xE7, \xA8\xDE\xC7\xA5\xBD"
                    "\xC3 \xBA\xD9\xC0\xBA \xF9\xB6\xDF\xD5\xC0\xBB \xB4\xDD\xBE\xD2\xB4\xD9.")},
    };
}

inline QStringList western()
{
    // The first and fifth rows need Windows-1252: œ, the curly quotes, the dash and € have codes
    // from 0x80 to 0x9F, where ISO 8859-1 has only control codes; € is 0x80. The accented letters
    // of the other rows have the same bytes in both encodings, so those rows cannot tell the two
    // apart.
    return {
        QStringLiteral("Le cœur a ses raisons que la raison ne connaît point. « Où êtes-vous allé cet été ? » demanda-t-elle, un peu inquiète."),
        QStringLiteral("Die Straßenbahn fährt über die Brücke; für Schüler ist die Fahrt ermäßigt. Größere Gepäckstücke müssen vorne abgestellt werden."),
        QStringLiteral("El niño pequeño comió una piña en el jardín. ¿Dónde está la estación? ¡Qué día tan bonito hace hoy, señora!"),
        QStringLiteral("A informação está disponível na página do município; não se esqueça de trazer o cartão de cidadão e a declaração."),
        QStringLiteral("“It’s a fine day,” she said – and the café’s crème brûlée cost €4.50, which seemed a lot for a dessert."),
        QStringLiteral("Smørrebrød og kaffe på Østerbro; i Göteborg åt vi räksmörgås med dill och drack öl på en krog vid ån."),
    };
}

} // namespace SampleTexts
