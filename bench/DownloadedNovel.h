/*
 * Generates repeatable sample text from a seeded pseudo-random sequence, together with the removal
 * rules that match its junk lines. novel() and chapters() both loop over writeChapter(), which
 * builds paragraphs from sentence() and scatters junkLine() output between them. The choices all
 * draw from the one generator state in Writer, so getting the same text again takes a fresh
 * Writer: a second call on the same one carries on where the first left the sequence. Adding a
 * draw or resizing a word list changes the text that follows.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <iterator>

// A novel as download sites serve it, made from real sentences: chapters
// with headings, paragraphs of a few sentences, dialogue, each chapter
// indented its own way (spaces, tabs, ideographic spaces or none) with runs
// of empty lines, and the sites' junk lines between paragraphs, each named by
// one of junkRules(). The same text every time for the same size.
namespace DownloadedNovel {

// An entry between slashes is a regular expression, its backslashes doubled for C++. One line can
// match several rules: 求月票！求推荐票！求收藏！ holds three plain ones. Others, such as 笔趣阁, match nothing
// junkLine() writes. A junk line added there needs a rule here, or it would survive the removal.
inline QStringList junkRules()
{
    return {
        // Plain rules: lines holding these are removed.
        QStringLiteral("本章未完"),
        QStringLiteral("请点击下一页继续阅读"),
        QStringLiteral("最新章节请访问"),
        QStringLiteral("手机用户请浏览"),
        QStringLiteral("求月票"),
        QStringLiteral("求推荐票"),
        QStringLiteral("求收藏"),
        QStringLiteral("本书首发"),
        QStringLiteral("天才一秒记住"),
        QStringLiteral("笔趣阁"),
        QStringLiteral("未完待续"),
        QStringLiteral("加入书签"),
        QStringLiteral("章节错误"),
        QStringLiteral("百度搜索"),
        QStringLiteral("顶点小说"),
        QStringLiteral("无弹窗"),
        QStringLiteral("全文字更新"),
        QStringLiteral("看更多好看的小说"),
        QStringLiteral("请记住本站域名"),
        QStringLiteral("喜欢本书请"),
        // Expressions.
        QStringLiteral("/^\\s*[（(]本章完[)）]\\s*$/"),
        QStringLiteral("/www\\.[a-z0-9-]+\\.(com|net|org)/"),
        QStringLiteral("/^[-=*_]{5,}$/"),
        QStringLiteral("/^\\s*(PS|ps)[:：]/"),
        QStringLiteral("/[【\\[]\\s*(广告|推广)\\s*[】\\]]/"),
    };
}

class Writer
{
public:
    // Text of about size bytes in UTF-8.
    QString novel(qint64 size)
    {
        QString text;
        text.reserve(size / 3 + 1024);
        // Counts three bytes for each UTF-16 unit, right for the Chinese characters but too many
        // for ASCII and line ends, so the real size can fall below the target. For size 3000 the
        // loop stops after the first chapter that brings the text to 1000 units or more; size 0
        // gives an empty string.
        for (int chapter = 1; text.size() * 3 < size; ++chapter)
            writeChapter(chapter, text);
        return text;
    }

    // The same as chapters, one a string, until they hold size bytes in UTF-8.
    QStringList chapters(qint64 size)
    {
        QStringList out;
        for (qint64 total = 0; total < size;) {
            QString text;
            writeChapter(int(out.size()) + 1, text);
            // Measured by encoding, not estimated as in novel(), so the same size can yield more
            // chapters here.
            total += text.toUtf8().size();
            out.append(text);
        }
        return out;
    }

private:
    template <std::size_t N> const char16_t *pick(const char16_t *const (&words)[N]) { return words[next() % N]; }

    uint32_t next()
    {
        // A xorshift step: a nonzero state never becomes zero, while zero would repeat forever, so
        // the seed in m_state must not be zero.
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    QString sentence()
    {
        static const char16_t *const subjects[] = { u"他", u"她", u"林晚", u"陈默", u"老周", u"师父", u"那个少年",
            u"掌柜的", u"小师妹", u"几个孩子", u"村里的老人", u"守门的士兵", u"对面的男人", u"我们", u"大家", u"沈青",
            u"赵管家", u"那位客人", u"顾长风", u"苏姑娘" };
        static const char16_t *const settings[] = { u"第二天一早", u"傍晚时分", u"雨停之后", u"在城门口",
            u"回到客栈以后", u"夜深人静的时候", u"过了很久", u"说完这句话", u"走出院子", u"天还没亮", u"吃过晚饭",
            u"到了山脚下", u"那一年冬天", u"听到消息后", u"临走之前" };
        static const char16_t *const actions[]
            = { u"慢慢地抬起头", u"看着远处的山峰", u"把信折好放进怀里", u"轻轻叹了口气", u"推开了那扇旧木门",
                  u"沿着河边往回走", u"想起了白天发生的事", u"点了点头", u"握紧了手里的剑", u"没有再说话",
                  u"从怀里掏出一块碎银子", u"站在窗前发呆", u"把灯吹灭了", u"在桌边坐了下来", u"回头看了一眼",
                  u"快步走进了人群", u"把门从里面闩上", u"低头喝了一口茶", u"翻身上了马", u"小心地收起了那张地图" };
        static const char16_t *const afterwards[] = { u"心里说不出是什么滋味", u"好像什么都没有发生过",
            u"谁也没有注意到他", u"街上已经没有什么行人了", u"风吹得灯笼摇摇晃晃", u"远处传来几声狗叫",
            u"屋子里一下子安静了下来", u"这才发现天已经黑了", u"手心里全是汗", u"眼里带着一点笑意" };
        static const char16_t *const sayings[] = { u"“你终于来了。”", u"“这件事你别管。”", u"“走吧，天快黑了。”",
            u"“我早就知道会这样。”", u"“你还记得那天晚上吗？”", u"“别怕，有我在。”", u"“这到底是怎么回事？”",
            u"“明天一早就出发。”", u"“我不会再回来了。”", u"“你说的都是真的？”" };
        static const char16_t *const speakers[] = { u"他低声说", u"她笑着问", u"老周摇了摇头", u"林晚看了他一眼",
            u"陈默沉默了一会儿", u"掌柜的压低了声音", u"小师妹小声嘀咕" };
        // Each form starts from a QString because two raw char16_t pointers cannot be added.
        switch (next() % 4) {
        case 0:
            return QString::fromUtf16(pick(settings)) + u"，" + pick(subjects) + pick(actions) + u"。";
        case 1:
            return QString::fromUtf16(pick(subjects)) + pick(actions) + u"，" + pick(afterwards) + u"。";
        case 2:
            return QString::fromUtf16(pick(sayings)) + pick(speakers) + u"。";
        default:
            return QString::fromUtf16(pick(subjects)) + pick(actions) + u"，又" + pick(actions) + u"。";
        }
    }

    QString junkLine()
    {
        static const char16_t *const junk[] = { u"本章未完，请点击下一页继续阅读",
            u"最新章节请访问 www.biquge-example.com", u"求月票！求推荐票！求收藏！",
            u"【本书首发 起点-example 中文网】", u"天才一秒记住本站地址：m.example.net", u"（本章完）", u"----------",
            u"PS：今天还有一更，求月票！", u"【广告】看更多好看的小说请加入书签",
            u"手机用户请浏览阅读，更优质的阅读体验。", u"未完待续……", u"喜欢本书请记得收藏" };
        return QString::fromUtf16(pick(junk));
    }

    void writeChapter(int chapter, QString &text)
    {
        static const char16_t *const titles[]
            = { u"风起", u"夜归人", u"旧城", u"山雨欲来", u"故人", u"渡口", u"灯下", u"别离", u"重逢", u"大雪" };
        static const char16_t *const indents[] = { u"", u"    ", u"  ", u"\t", u"\u3000\u3000", u"\u3000" };
        const QString indent = QString::fromUtf16(pick(indents));
        const int gap = int(next() % 4); // empty lines between paragraphs
        text += u"第" + QString::number(chapter) + u"章 " + pick(titles) + u"\n\n";
        const int paragraphs = 20 + int(next() % 40);
        for (int p = 0; p < paragraphs; ++p) {
            text += indent;
            for (int s = 1 + int(next() % 5); s > 0; --s)
                text += sentence();
            // About one paragraph in eight ends in spaces, so trailing blanks occur in the text
            // too.
            if (next() % 8 == 0)
                text += u"  ";
            text += u'\n';
            for (int g = 0; g < gap; ++g)
                text += u'\n';
            if (next() % 12 == 0)
                text += junkLine() + u'\n';
        }
        // Two more junk lines close the chapter, so even one whose paragraphs drew none has
        // something for the rules to remove.
        text += junkLine() + u'\n' + junkLine() + u"\n\n";
    }

    uint32_t m_state = 2463534242u;
};

} // namespace DownloadedNovel
