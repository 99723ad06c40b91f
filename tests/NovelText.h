/*
 * Produces the text from one random state: append() writes whole paragraphs until the buffer is
 * long enough, with a chapter heading before every fortieth, and each sentence fills one of a few
 * templates with words drawn from the lists. Every choice takes the next number from that state,
 * so adding, dropping or reordering a draw, or changing a list's length, alters the text that
 * follows. The counters and the state carry on from one append() to the next.
 */
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <initializer_list>
#include <vector>

// A novel in Simplified Chinese, made up sentence by sentence from templates
// filled with names, places, times, things and deeds, so that tens of
// megabytes hold few repeated sentences: chapters with a heading, paragraphs
// of two to six sentences, dialogue in quotes, a number here and there. The
// words include the ones with several Traditional forms (头发/发展, 后来/皇后,
// 干净/干活, 里面/公里, 面条/面前, 关系/系鞋带, 一只/只是, 钟表/钟情).
// The same seed gives the same text; for benchmarks and the tests that
// compare converters on much text.
class NovelText
{
public:
    // Zero would stay zero in next() for good, so it becomes 1; seeds 0 and 1 therefore give the
    // same text.
    explicit NovelText(uint32_t seed = 2463534242u) : m_state(seed ? seed : 1) { }

    // Appends text until out holds at least size bytes; ends with a line break.
    void append(QByteArray &out, qsizetype size)
    {
        // size is the total length, including what out held before, not the amount to add. The
        // last paragraph is never cut, so the result may run over, and from a fresh object a
        // shorter text is the beginning of a longer one.
        while (out.size() < size) {
            if (m_paragraph % 40 == 0)
                chapter(out);
            paragraph(out);
        }
    }

    QByteArray make(qsizetype size)
    {
        QByteArray out;
        // The extra room is for the last paragraph running past size.
        out.reserve(size + 1024);
        append(out, size);
        return out;
    }

private:
    using Words = std::initializer_list<const char *>;

    // A 32-bit xorshift: a state other than zero never becomes zero. From state 1 the first result
    // is 270369.
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // The list must not be empty, or the remainder divides by zero. The pointer returned is to a
    // string literal and outlives a list written in the call.
    const char *pick(Words words) { return words.begin()[next() % words.size()]; }
    // The pieces are views, some of them on temporaries such as QByteArray::number(), which live
    // only until the call ends, so they are copied here. Braces also fix the order of the draws
    // from left to right; ordinary function arguments would leave it to the compiler.
    static void add(QByteArray &out, std::initializer_list<QByteArrayView> pieces)
    {
        for (const QByteArrayView piece : pieces)
            out += piece;
    }

    void chapter(QByteArray &out)
    {
        ++m_chapter;
        add(out, { "第", QByteArray::number(m_chapter), "章 " });
        // With seed 1 the first draw is 270369 % 10 = 9, the last word here.
        out += pick({ "风雨", "夜归", "旧梦", "重逢", "远行", "秋声", "长夜", "归途", "雪后", "灯下" });
        out += pick({ "人", "时", "之后", "里的约定", "前的准备", "与故乡", "的钟声", "中的皇后" });
        out += "\n\n";
    }

    void paragraph(QByteArray &out)
    {
        ++m_paragraph;
        out += "　　";
        const bool dialogue = next() % 4 == 0;
        // 0 to 4 on top of 2, so two to six sentences.
        const uint32_t sentences = 2 + next() % 5;
        for (uint32_t i = 0; i < sentences; ++i) {
            // In a dialogue paragraph only the last sentence is spoken. The opening quote is part
            // of the phrase picked below; the closing one is added after spoken().
            if (dialogue && i == sentences - 1) {
                out += pick(Names);
                out += pick({ "说：“", "低声道：“", "笑着问：“", "叹了口气：“", "回头喊道：“" });
                spoken(out);
                out += "”";
            } else {
                sentence(out);
            }
        }
        out += "\n";
    }

    static constexpr Words Names = { "李明", "王芳", "张伟", "刘洋", "陈静", "杨帆", "赵磊", "黄蓉", "周杰", "吴敏",
        "老张", "小王", "皇后", "师父", "掌柜", "姑娘", "少年", "老人家", "船夫", "书生" };
    static constexpr Words Places = { "河边", "街上", "山坡上", "村口的大树下", "城南的旧庙里", "书房里", "车站门口",
        "楼上", "院子里", "集市上", "客栈里", "渡口", "宫里", "山谷中", "面馆里", "学校后面" };
    static constexpr Words Times = { "那天晚上", "第二天一早", "后来", "过了几天", "天快亮的时候", "三年以后", "当时",
        "午后", "半夜里", "今年春天", "上个月", "不久之后" };
    static constexpr Words Things = { "一把旧伞", "一封信", "一只猫", "两碗面条", "一台收音机", "一盏灯", "几本书",
        "一张地图", "一块钟表", "一包干粮", "一件外套", "一缕头发", "一盆松树", "三斤大米", "一辆自行车", "一壶茶" };
    static constexpr Words Deeds = { "慢慢地往家走", "站在门口发呆", "把事情想了一遍", "收拾好了行李", "推开了窗户",
        "系好了鞋带", "把屋子打扫得干干净净", "在灯下写信", "默默地干活", "望着远处的山", "数了数身上的钱",
        "把头发剪短了", "准备出发", "回忆起小时候的事" };
    static constexpr Words Feelings = { "心里想着白天发生的事情", "觉得有些不对劲", "忍不住笑了起来", "一句话也没说",
        "心里很不是滋味", "终于松了一口气", "越想越害怕", "只是摇了摇头", "眼里满是泪水", "对这件事钟情已久" };
    static constexpr Words Weather = { "雨下得很大", "风刮得很紧", "月亮很圆", "雪下了整整一夜", "天阴沉沉的",
        "太阳刚刚升起", "云彩压得很低", "空气里有桂花的香味" };

    void sentence(QByteArray &out)
    {
        // The modulus must match the number of templates: default takes the remainder 9. Draws are
        // independent, so one sentence may name the same person twice.
        switch (next() % 10) {
        case 0:
            add(out, { pick(Times), "，", pick(Weather), "，", pick(Places), "几乎没有行人。" });
            break;
        case 1:
            add(out, { pick(Names), "拿着", pick(Things), "，沿着", pick(Places), pick(Deeds), "。" });
            break;
        case 2:
            add(out, { pick(Times), "，", pick(Names), "在", pick(Places), pick(Deeds), "，", pick(Feelings), "。" });
            break;
        case 3:
            add(out, { "这件事和", pick(Names), "的关系不大，可是", pick(Names), pick(Feelings), "。" });
            break;
        case 4:
            add(out, { pick(Places), "放着", pick(Things), "和", pick(Things), "，是", pick(Names), "留下的。" });
            break;
        case 5:
            // From 2 to 91.
            add(out, { "走了", QByteArray::number(next() % 90 + 2), "公里以后，", pick(Names), "才发现", pick(Things), "不见了。" });
            break;
        case 6:
            add(out, { pick(Names), "的家乡这些年发展得很快，", pick(Places), "盖起了新楼，", pick(Names), pick(Feelings), "。" });
            break;
        case 7:
            add(out, { "面前的", pick(Names), pick(Deeds), "，又", pick(Deeds), "。" });
            break;
        case 8:
            add(out, { pick(Times), "，", pick(Names), "和", pick(Names), "在", pick(Places), "重逢，", pick(Feelings), "。" });
            break;
        default:
            add(out, { "谁也不知道", pick(Names), "为什么", pick(Deeds), "，只有", pick(Names), "明白。" });
            break;
        }
    }

    void spoken(QByteArray &out)
    {
        switch (next() % 4) {
        case 0:
            add(out, { "明天", pick({ "午时", "一早", "天黑以前" }), "，我们在", pick(Places), "见面。" });
            break;
        case 1:
            add(out, { "你把", pick(Things), "带上，别让", pick(Names), "知道。" });
            break;
        case 2:
            add(out, { "我早就说过，", pick(Names), "不是那种人！" });
            break;
        default:
            add(out, { pick(Times), "的事，你还记得吗？" });
            break;
        }
    }

    uint32_t m_state;
    int m_chapter = 0;
    int m_paragraph = 0;
};
