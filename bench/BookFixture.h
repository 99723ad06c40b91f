#pragma once

// A book of as many chapter files for the check's benchmarks: 第1章 风雨夜归.txt … of
// 2 to 6 KiB each in UTF-8 (less in a legacy encoding), every tenth chapter
// missing and now and then one twice under the next one's name, so that the
// check has findings to make. Files already there are kept.

#include "BookCheck.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>

namespace BookFixture {

using namespace Qt::StringLiterals;

inline QString chapterText(int chapter, quint32 seed)
{
    static const QString words[] = {u"夜色"_s, u"渐深，"_s, u"城外的"_s, u"山路上"_s, u"只剩下"_s, u"风声。"_s,
                                    u"他提着灯笼"_s, u"走了很久，"_s, u"终于看见"_s, u"那座破旧的庙宇。"_s, u"\n"_s,
                                    u"“你来了。”"_s, u"她说。"_s, u"\n　　"_s};
    QString text = u"第%1章 风雨夜归\n\n　　"_s.arg(chapter);
    quint32 x = seed * 2654435761u + 1;
    const int length = 700 + int(seed % 1400); // characters: 2 to 6 KiB in UTF-8
    while (text.size() < length) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        text += words[x % (sizeof words / sizeof *words)];
    }
    return text;
}

inline QList<BookCheckItem> makeBook(const QString &dir, int files, const char *codec)
{
    QDir().mkpath(dir);
    QList<BookCheckItem> items;
    QStringEncoder encoder(codec);
    for (int i = 1; items.size() < files; ++i) {
        if (i % 10 == 7)
            continue; // a chapter that never arrived
        const int chapter = i % 500 == 3 ? i - 1 : i; // now and then one twice
        const QString name = u"第%1章 风雨夜归.txt"_s.arg(i);
        const QString path = dir + u'/' + name;
        if (!QFile::exists(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(encoder.encode(chapterText(chapter, quint32(chapter)))) < 0)
                return {};
        }
        items.append({name, path, TextEncoding::Unknown, {}});
    }
    return items;
}


// The benchmarks' arguments: [--dir DIR] [--files N] [--rounds N] [--keep].
struct Options
{
    QString dir = u"/tmp/txtmerge-bench-check"_s;
    int files = 5000;
    int rounds = 5;
    bool keep = false;
};

inline bool readOptions(const QStringList &args, Options *options)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == u"--dir"_s && i + 1 < args.size())
            options->dir = args[++i];
        else if (args[i] == u"--files"_s && i + 1 < args.size())
            options->files = std::max(2, args[++i].toInt());
        else if (args[i] == u"--rounds"_s && i + 1 < args.size())
            options->rounds = std::max(1, args[++i].toInt());
        else if (args[i] == u"--keep"_s)
            options->keep = true;
        else
            return false;
    }
    return true;
}

} // namespace BookFixture
