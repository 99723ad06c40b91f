/*
 * Starts the built merge program as a separate process and judges it from outside, by its exit
 * code, its two output streams and the files it leaves. Each test writes its inputs into a fresh
 * temporary folder, which is also the program's working directory, so arguments and messages carry
 * short relative names. A second temporary folder stands in for the settings folder. Most tests
 * call run(), which waits for the end; the two Ctrl+C tests use start() directly, because they
 * must act while the program still runs. Rows from a _data function supply arguments and
 * expectations, and the test function of the same name writes the fixture they rely on.
 */
#include "EpubFixtures.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one finished run left behind. A run that did not start, crashed or took over a minute keeps
// these defaults: exit code -1 with both streams empty. Empty errors alone therefore prove
// nothing, and a test that expects none has to compare the exit code as well.
struct Run
{
    // No row expects -1, so a run that never came to a normal end cannot pass for a refusal with
    // code 1 or 2.
    int exitCode = -1;
    QString errors; // stderr
    // Kept as bytes, so that the tests that expect Chinese text decode it as UTF-8 themselves.
    QByteArray output; // stdout
};

// Long enough for detection to be sure of GBK.
const QString TwoText = u"第二章 风雨夜归人。那天晚上雨下得很大。"_s;

// GB18030 writes the characters of GBK as the same two bytes, so the result is GBK for the texts
// used here. TwoText has 19 Chinese characters or marks and one space, which gives 39 bytes; the
// same text takes 58 in UTF-8.
QByteArray gbk(const QString &text)
{
    return QStringEncoder("GB18030").encode(text);
}

// Chapters too short for detection to be sure of: 29 bytes of GBK, 30 of Big5.
const QString ShortGbkText = u"序章\r\n这是用GBK编码的序章。\r\n"_s;
// The same sentence as the GBK one, in Traditional characters. Each of the two has its own file in
// merge(), read with the encoding that --input-encoding names.
const QString ShortBig5Text = u"序章\r\n這是用Big5編碼的序章。\r\n"_s;

// Serves both for the input files and for expected output, so a row that compares with it shows
// that the bytes came through unchanged, not that the encoder is right. The row "Big5" spells its
// bytes out instead.
QByteArray big5(const QString &text)
{
    return QStringEncoder("Big5").encode(text);
}

} // namespace

// Runs the program as a script would: no display at all, so that a merge that
// needed one would fail here.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around every test function, and around every row of one
    // that has data, so no row sees the files of another.
    void init();
    void cleanup();
    // Qt Test pairs a function with its rows by name: merge_data() fills the table that merge()
    // fetches from. Renaming one of the two without the other breaks the pair.
    void merge_data();
    void merge();
    void refused_data();
    void refused();
    void eachFolder_data();
    void eachFolder();
    void eachFolder_outputInsideItsFolder_notAChapter();
    void book_data();
    void book();
    void eachFolder_books();
    void eachFolder_ctrlC_keepsWhatWasMade();
    void removeLines_countsPerRule();
    void help_listsTheMergeOptions();
    void help_speaksTheSystemsChinese_data();
    void help_speaksTheSystemsChinese();
    void slowMergeOnATerminal_data();
    void slowMergeOnATerminal();

private:
    // Absolute path of a fixture file, for the test's own reading and writing. The program itself
    // gets bare names, which it resolves against the same folder as its working directory.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // locale: the program's LC_ALL and LANG, without LANGUAGE; else the test's own.
    void start(QProcess &process, const QStringList &arguments, const QString &locale = {}) const;
    // Starts the program and blocks until it ends, for at most 60 seconds. Not usable where a
    // signal has to be sent in between.
    Run run(const QStringList &arguments, const QString &locale = {}) const;

    // Owned here: made in init() and deleted in cleanup(), which also removes the folder from the
    // disk. It is a pointer so that each row can have a new folder within the one test object.
    QTemporaryDir *m_dir = nullptr;
    // Where the program looks for the window's settings: never the user's.
    QTemporaryDir *m_config = nullptr;
};

// Both folders are created before either is checked, so both pointers are set whatever the check
// says.
void TestCommandLine::init()
{
    m_dir = new QTemporaryDir;
    m_config = new QTemporaryDir;
    QVERIFY(m_dir->isValid() && m_config->isValid());
}

// Deleting a QTemporaryDir removes the folder with all that the test and the program put into it.
// The pointers are nulled so that a second call would delete nothing.
void TestCommandLine::cleanup()
{
    delete m_dir;
    m_dir = nullptr;
    delete m_config;
    m_config = nullptr;
}

// Prepares environment and working directory, then starts the program without waiting. The caller
// owns the process and may set it up further beforehand, as slowMergeOnATerminal() does to put
// stderr on a terminal.
void TestCommandLine::start(QProcess &process, const QStringList &arguments, const QString &locale) const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With these gone the program finds neither an X11 nor a Wayland display, nor a platform
    // plugin chosen by the test's own environment, such as an offscreen one that would hide the
    // need for a display.
    for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        env.remove(name);
    // QSettings on Linux looks under this folder for its files. book() writes an author there
    // first, so the program must be pointed at the same place; the other tests leave it empty.
    env.insert(u"XDG_CONFIG_HOME"_s, m_config->path());
    // LC_ALL outranks LANG and the single LC_ variables, so it decides even where the test's
    // environment sets others. An empty locale leaves the environment's language as it is.
    if (!locale.isEmpty()) {
        env.insert(u"LC_ALL"_s, locale);
        env.insert(u"LANG"_s, locale);
        env.remove(u"LANGUAGE"_s); // a first language in it that differs would win
    }
    // Environment and working directory take effect only for a process not yet started, so both
    // are set before start().
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(m_dir->path());
    // The path comes from the build as a macro. The arguments go over as a list, without a shell,
    // so a * or a space in one arrives as it stands.
    process.start(QStringLiteral(TXTMERGE_PROGRAM), arguments);
}

Run TestCommandLine::run(const QStringList &arguments, const QString &locale) const
{
    QProcess process;
    start(process, arguments, locale);
    Run result;
    // A crash is treated like a timeout: the untouched result goes back, with its exit code of -1.
    // A process that still runs is killed when the local QProcess is destroyed on return.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = process.exitCode();
    result.errors = QString::fromLocal8Bit(process.readAllStandardError());
    result.output = process.readAllStandardOutput();
    return result;
}

// Each row gives a full command line and the exact bytes expected in out.txt. The inputs differ on
// purpose in encoding, in line breaks and in whether they end with one, so that a change to any of
// these shows in the comparison.
void TestCommandLine::merge_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("expected");

    // Inputs in every row: 第10章.txt "十\n", 第2章.txt TwoText (GBK), 第1章.TXT "一\r\n".
    const QByteArray ten = u"十\n"_s.toUtf8(), two = gbk(TwoText), one = u"一\r\n"_s.toUtf8();
    QTest::newRow("bytes unchanged, in the order given")
        << QStringList{u"--merge"_s, u"-o"_s, u"out.txt"_s, u"第10章.txt"_s, u"第2章.txt"_s, u"第1章.TXT"_s}
        << QByteArray(ten + two + one);
    QTest::newRow("options after the files, long output form")
        << QStringList{u"第2章.txt"_s, u"第10章.txt"_s, u"--merge"_s, u"--output=out.txt"_s}
        << QByteArray(two + ten);
    // By plain comparison of characters 第10章 would come before 第2章, because 1 sorts before 2.
    // Natural order compares the numbers 1, 2 and 10, and the row passes the files in another
    // order to show that it is the option that sorts them.
    QTest::newRow("natural order of the names")
        << QStringList{u"--merge"_s, u"--natural-sort"_s, u"-o"_s, u"out.txt"_s, u"第10章.txt"_s, u"第2章.txt"_s,
                       u"第1章.TXT"_s}
        << QByteArray(one + two + ten);
    // 第2章.txt has no line break of its own, so its heading and the break added after it take the
    // style of the inputs together. One of them has a CRLF and another an LF, a tie, hence CRLF.
    // 第1章 and 第10章 keep their own styles, CRLF and LF.
    QTest::newRow("UTF-8, line breaks and headings without the suffix")
        << QStringList{u"--merge"_s, u"--utf8"_s, u"--newline"_s, u"--headings"_s, u"--natural-sort"_s,
                       u"-o"_s, u"out.txt"_s, u"第2章.txt"_s, u"第1章.TXT"_s, u"第10章.txt"_s}
        << QString(u"第1章\r\n\r\n一\r\n第2章\r\n\r\n"_s + TwoText + u"\r\n第10章\n\n十\n"_s).toUtf8(); // a tie goes to CRLF
    // Without --newline there is still a break between TwoText, which ends without one, and the
    // next heading, since a heading has to start its own line. The output mixes encodings: the
    // first heading is GBK like its text, the second UTF-8.
    QTest::newRow("headings in each input's encoding")
        << QStringList{u"--merge"_s, u"--headings"_s, u"-o"_s, u"out.txt"_s, u"第2章.txt"_s, u"第10章.txt"_s}
        << QByteArray(gbk(u"第2章\n\n"_s + TwoText + u"\n"_s) + u"第10章\n\n十\n"_s.toUtf8());
    // Only the LF after 十 changes. The CRLF after 一 is not doubled, and TwoText, which ends
    // without a break, gets none, so 一 follows it on the same line.
    QTest::newRow("GB18030 with CRLF")
        << QStringList{u"--merge"_s, u"--encoding"_s, u"gb18030"_s, u"--line-breaks"_s, u"crlf"_s, u"-o"_s, u"out.txt"_s,
                       u"第10章.txt"_s, u"第2章.txt"_s, u"第1章.TXT"_s}
        << gbk(u"十\r\n"_s + TwoText + u"一\r\n"_s);
    // No encoding is asked for, yet the GBK input comes out as UTF-8: changing the line breaks is
    // a conversion, and a conversion without a named encoding writes UTF-8.
    QTest::newRow("LF alone: UTF-8")
        << QStringList{u"--merge"_s, u"--line-breaks=lf"_s, u"-o"_s, u"out.txt"_s, u"第1章.TXT"_s, u"第2章.txt"_s}
        << QString(u"一\n"_s + TwoText).toUtf8();
    // Two inputs but one mark, at the very start; another between the texts would be a stray
    // character in the middle of the output. Each input keeps its own line break, CRLF and then
    // LF.
    QTest::newRow("UTF-8 with a mark, named in capitals, once")
        << QStringList{u"--merge"_s, u"--encoding=UTF-8-BOM"_s, u"-o"_s, u"out.txt"_s, u"第1章.TXT"_s, u"第10章.txt"_s}
        << QByteArray("\xEF\xBB\xBF" + u"一\r\n十\n"_s.toUtf8());
    // The expected bytes are written out by hand: A4 51 is 十 and A4 40 is 一 in Big5. The line
    // breaks stay as they were in each input.
    QTest::newRow("Big5")
        << QStringList{u"--merge"_s, u"--encoding"_s, u"big5"_s, u"-o"_s, u"out.txt"_s, u"第10章.txt"_s, u"第1章.TXT"_s}
        << QByteArray("\xA4\x51\n\xA4\x40\r\n");
    // The two options name the same encoding, so they do not conflict. With big5 in place of utf-8
    // the pair is refused, as a row of refused_data() shows.
    QTest::newRow("--utf8 and --encoding utf-8 together")
        << QStringList{u"--merge"_s, u"--utf8"_s, u"--encoding"_s, u"utf-8"_s, u"-o"_s, u"out.txt"_s, u"第2章.txt"_s}
        << TwoText.toUtf8();
    QTest::newRow("to Traditional by phrase, GBK in, UTF-8 out")
        << QStringList{u"--merge"_s, u"--to-traditional"_s, u"-o"_s, u"out.txt"_s, u"第2章.txt"_s}
        << u"第二章 風雨夜歸人。那天晚上雨下得很大。"_s.toUtf8();
    // In spaces.txt the empty first line goes, the four spaces before 他来了 become two ideographic
    // ones, the spaces after it go, three blank lines shrink to one, and the chapter title loses
    // its indent.
    QTest::newRow("tidied paragraphs, GBK in, UTF-8 out")
        << QStringList { u"--merge"_s, u"--tidy"_s, u"-o"_s, u"out.txt"_s, u"第2章.txt"_s, u"spaces.txt"_s }
        << QString(TwoText + u"\n　　他来了。\n\n第3章 夜归\n"_s).toUtf8();
    // After -- nothing is read as an option, so -x.txt is taken as a file.
    QTest::newRow("a file named like an option, after --")
        << QStringList{u"--merge"_s, u"-o"_s, u"out.txt"_s, u"--"_s, u"-x.txt"_s} << QByteArray("dash");
    QTest::newRow("a short GBK text read as --input-encoding says")
        << QStringList{u"--merge"_s, u"--input-encoding"_s, u"gbk"_s, u"--encoding"_s, u"utf-8"_s, u"-o"_s, u"out.txt"_s,
                       u"序章.txt"_s}
        << ShortGbkText.toUtf8();
    // The heading takes its CRLF from the text, and the name of the encoding is accepted in
    // capitals.
    QTest::newRow("a short Big5 text, the name in capitals, with a heading")
        << QStringList{u"--merge"_s, u"--input-encoding=BIG5"_s, u"--utf8"_s, u"--headings"_s, u"-o"_s, u"out.txt"_s,
                       u"序.txt"_s}
        << QString(u"序\r\n\r\n"_s + ShortBig5Text).toUtf8();
    // Naming the input's encoding is not a request to convert: the bytes of the text stay, and the
    // heading is written in Big5 to match them.
    QTest::newRow("without conversion, the bytes and a heading in that encoding")
        << QStringList{u"--merge"_s, u"--input-encoding"_s, u"big5"_s, u"--headings"_s, u"-o"_s, u"out.txt"_s,
                       u"序.txt"_s}
        << big5(u"序\r\n\r\n"_s + ShortBig5Text);
    // The shell expands wildcards here: a * that reaches the program is part of a name.
    QTest::newRow("a * left by the shell is a name")
        << QStringList{u"--merge"_s, u"-o"_s, u"out.txt"_s, u"*.txt"_s} << QByteArray("star");
}

// Writes every input for every row, although a row names only some. A file that got into the
// output unasked would therefore show in the comparison.
void TestCommandLine::merge()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, expected);
    QVERIFY(writeFile(path(u"第10章.txt"_s), u"十\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"第2章.txt"_s), gbk(TwoText)));
    // The suffix in capitals is there for the rows with headings, which expect 第1章 without it.
    QVERIFY(writeFile(path(u"第1章.TXT"_s), u"一\r\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"-x.txt"_s), "dash"));
    QVERIFY(writeFile(path(u"spaces.txt"_s), u"\n    他来了。  \n\n\n\n  第3章 夜归\n"_s.toUtf8()));
    // A file whose name really is *.txt. Were the program to expand the pattern itself, the other
    // texts would join the output and it would be more than "star".
    QVERIFY(writeFile(path(u"*.txt"_s), "star"));
    QVERIFY(writeFile(path(u"序章.txt"_s), gbk(ShortGbkText)));
    QVERIFY(writeFile(path(u"序.txt"_s), big5(ShortBig5Text)));
    QVERIFY(writeFile(path(u"out.txt"_s), "an older file, replaced"));

    const Run r = run(arguments);
    // Compared before the exit code, so that a run that fails shows its message and not just a
    // number.
    QCOMPARE(r.errors, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(readFile(path(u"out.txt"_s)), expected);
    QCOMPARE(r.output, QByteArray());
}

// Each row gives a command line, the exit code and fragments that stderr must contain. In these
// rows 2 stands for a command that is wrong in itself, rules file included, and 1 for a merge that
// fails on its files or on the book's contents. Fragments rather than whole messages leave the
// wording around them free.
void TestCommandLine::refused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("messageParts");

    const QString merge = u"--merge"_s, o = u"-o"_s, out = u"out.txt"_s, a = u"a.txt"_s;
    QTest::newRow("missing input")
        << QStringList{merge, o, out, a, u"缺少.txt"_s} << 1
        << QStringList{u"文件合并失败，没有写入任何内容。"_s, u"无法读取文件：\n缺少.txt"_s,
                       u"原因：找不到该文件或其所在的文件夹"_s};
    QTest::newRow("output in a missing folder")
        << QStringList{merge, o, u"nowhere/out.txt"_s, a} << 1
        << QStringList{u"无法写入文件：\nnowhere/out.txt"_s, u"原因：找不到该文件或其所在的文件夹"_s};
    QTest::newRow("output is a folder")
        << QStringList{merge, o, u"sub"_s, a} << 1 << QStringList{u"无法写入文件：\nsub"_s, u"原因：这是一个文件夹"_s};
    QTest::newRow("input that cannot be converted")
        << QStringList{merge, u"--utf8"_s, o, out, a, u"binary.txt"_s} << 1
        << QStringList{u"无法转换为UTF-8的文件：\nbinary.txt"_s};
    QTest::newRow("character Big5 cannot hold")
        << QStringList{merge, u"--encoding"_s, u"big5"_s, o, out, a, u"ji.txt"_s} << 1
        << QStringList{u"无法转换为Big5的文件：\nji.txt"_s,
                       u"原因：第2行的字符“𠮷”（U+20BB7）无法用Big5编码表示。请用 --encoding 选择能表示它的编码（如 --encoding utf-8）"_s};
    QTest::newRow("unknown encoding")
        << QStringList{merge, u"--encoding"_s, u"utf-16"_s, o, out, a} << 2
        << QStringList{u"--encoding 不接受“utf-16”，可用的值：utf-8、utf-8-bom、gb18030、big5。"_s, u"--help"_s};
    // A value refused like an unknown one; leaving the option out is the way to keep the bytes.
    QTest::newRow("no conversion is not an encoding to ask for")
        << QStringList{merge, u"--encoding=unchanged"_s, o, out, a} << 2
        << QStringList{u"--encoding 不接受“unchanged”"_s};
    QTest::newRow("two Chinese conversions")
        << QStringList{merge, u"--to-taiwan"_s, u"--to-simplified"_s, o, out, a} << 2
        << QStringList{u"--to-simplified、--to-taiwan 只能选一个。"_s};
    QTest::newRow("a Chinese conversion without --merge") << QStringList{u"--to-traditional"_s, a} << 2
        << QStringList{u"选项 --to-traditional 只能与 --merge 一起使用。"_s};
    QTest::newRow("unknown line-break style")
        << QStringList{merge, u"--line-breaks=cr"_s, o, out, a} << 2
        << QStringList{u"--line-breaks 不接受“cr”，可用的值：keep、crlf、lf。"_s};
    QTest::newRow("--utf8 with another encoding")
        << QStringList{merge, u"--utf8"_s, u"--encoding"_s, u"big5"_s, o, out, a} << 2
        << QStringList{u"--utf8 即 --encoding utf-8，不能与 --encoding big5 同时使用。"_s};
    QTest::newRow("--encoding without --merge") << QStringList{u"--encoding"_s, u"gb18030"_s, a} << 2
                                                << QStringList{u"选项 --encoding 只能与 --merge 一起使用"_s};
    QTest::newRow("unknown option") << QStringList{merge, u"--bogus"_s, o, out, a} << 2
                                    << QStringList{u"bogus"_s, u"--help"_s};
    QTest::newRow("no output") << QStringList{merge, a} << 2 << QStringList{u"缺少输出文件"_s};
    QTest::newRow("no inputs") << QStringList{merge, o, out} << 2 << QStringList{u"没有需要合并的文件"_s};
    QTest::newRow("- as an input") << QStringList{merge, o, out, a, u"-"_s} << 2
                                   << QStringList{u"不接受“-”作为文件名"_s, u"./-"_s};
    QTest::newRow("- as the output") << QStringList{merge, o, u"-"_s, a} << 2
                                     << QStringList{u"不接受“-”作为文件名"_s};
    QTest::newRow("merge option without --merge") << QStringList{u"--headings"_s, o, out, a} << 2
                                                   << QStringList{u"只能与 --merge 一起使用"_s};
    const QString each = u"--each-folder"_s;
    // For a single output the suffix decides between text and book, so an option for books is
    // refused when out.txt is asked for.
    QTest::newRow("a book's title for a text") << QStringList{merge, u"--title=书"_s, o, out, a} << 2
        << QStringList{u"--title 只用于 EPUB 电子书（输出文件名以 .epub 结尾，或 --format epub）。"_s};
    QTest::newRow("a cover for texts of each folder")
        << QStringList{merge, each, u"--format=txt"_s, u"--cover"_s, a, o, u"sub"_s, u"sub"_s} << 2
        << QStringList{u"--cover 不能与 --each-folder 一起使用"_s};
    QTest::newRow("--each-folder without --merge") << QStringList{each, u"sub"_s, u"sub"_s} << 2
                                                    << QStringList{u"选项 --each-folder 只能与 --merge 一起使用。"_s};
    QTest::newRow("unknown format") << QStringList{merge, each, u"--format"_s, u"pdf"_s, o, u"sub"_s, u"sub"_s} << 2
                                    << QStringList{u"--format 不接受“pdf”，可用的值：txt、epub。"_s};
    // The suffix of the output already says what it is; --format is for --each-folder, where the
    // program makes up the file names.
    QTest::newRow("a format for one output") << QStringList{merge, u"--format=epub"_s, o, out, a} << 2
                                             << QStringList{u"--format 只能与 --each-folder 一起使用"_s};
    QTest::newRow("--each-folder without -o") << QStringList{merge, each, u"sub"_s} << 2
                                               << QStringList{u"缺少输出文件夹"_s};
    QTest::newRow("-o a file with --each-folder") << QStringList{merge, each, o, a, u"sub"_s} << 2
                                                   << QStringList{u"-o 须是一个文件夹"_s, u"a.txt"_s};
    QTest::newRow("-o a missing folder") << QStringList{merge, each, o, u"nowhere"_s, u"sub"_s} << 2
                                         << QStringList{u"输出文件夹不存在：nowhere"_s};
    QTest::newRow("a file among the folders") << QStringList{merge, each, o, u"sub"_s, u"sub"_s, a} << 2
                                              << QStringList{u"不是文件夹：a.txt"_s};
    QTest::newRow("no folders") << QStringList{merge, each, o, u"sub"_s} << 2 << QStringList{u"没有给出文件夹"_s};
    QTest::newRow("a cover that is no picture") << QStringList{merge, u"--cover"_s, a, o, u"book.epub"_s, a} << 1
        << QStringList{u"不能用作封面的图片：\na.txt"_s, u"原因：封面不是JPEG、PNG或GIF图片"_s};
    QTest::newRow("a missing cover") << QStringList{merge, u"--cover=无.png"_s, o, u"book.epub"_s, a} << 1
                                     << QStringList{u"无.png"_s, u"找不到该文件或其所在的文件夹"_s};
    QTest::newRow("a book in a missing folder") << QStringList{merge, o, u"nowhere/book.epub"_s, a} << 1
        << QStringList{u"无法写入文件：\nnowhere/book.epub"_s, u"原因：找不到该文件或其所在的文件夹"_s};
    // The control character U+0002 has no place in XML 1.0, not even escaped, so the author cannot
    // go into the book's metadata as given.
    QTest::newRow("an author XML cannot hold") << QStringList{merge, u"--author=江\x02南"_s, o, u"book.epub"_s, a} << 1
        << QStringList{u"作者中有电子书不能容纳的字符（U+0002"_s};
    // Both spellings lead to the same folder name and so to one output, sub.epub, where the second
    // would replace the first. The row names no format, and the message shows that .epub is the
    // default with --each-folder.
    QTest::newRow("two folders of one name")
        << QStringList{merge, each, o, u"sub"_s, u"sub"_s, u"./sub/"_s} << 2
        << QStringList{u"“sub”和“./sub/”会生成同名的文件 sub.epub，请分开合并。"_s};
    QTest::newRow("a rule that is no expression")
        << QStringList { merge, u"--remove-lines"_s, u"bad-rules.txt"_s, o, out, a } << 2
        << QStringList { u"净化规则第3行的“/(第.*章/”不是有效的正则表达式"_s, u"bad-rules.txt"_s, u"--help"_s };
    // The first byte of the GBK text cannot begin a character in UTF-8, hence the complaint about
    // byte 1.
    QTest::newRow("rules not in UTF-8") << QStringList { merge, u"--remove-lines"_s, u"gbk-rules.txt"_s, o, out, a }
                                        << 2 << QStringList { u"净化规则不是UTF-8编码的文本（第1个字节无效）"_s };
    QTest::newRow("rules file missing") << QStringList { merge, u"--remove-lines"_s, u"none.txt"_s, o, out, a } << 2
                                        << QStringList { u"无法读取净化规则文件 none.txt"_s };
    // (a+)+ can split a run of letters in countless ways, and the b at the end makes every one
    // fail at $. The matcher has to give up at a limit, and the message must name both the rule
    // and the line of the text. The rule itself is valid, so the code is 1, not 2.
    QTest::newRow("runaway expression") << QStringList { merge, u"--remove-lines"_s, u"runaway-rules.txt"_s, o, out, a,
        u"aaa.txt"_s } << 1
                                        << QStringList { u"净化规则无法处理的文件：\naaa.txt"_s,
                                               u"净化规则第1行的“/(a+)+$/”在此文件的第2行上匹配不完"_s };
    QTest::newRow("a short GBK text: says how to name its encoding")
        << QStringList{merge, u"--utf8"_s, o, out, a, u"序章.txt"_s} << 1
        << QStringList{u"无法转换为UTF-8的文件：\n序章.txt"_s, u"请用 --input-encoding 指定它的编码"_s};
    QTest::newRow("an input encoding the menu does not offer")
        << QStringList{merge, u"--input-encoding"_s, u"gb2312"_s, o, out, a} << 2
        << QStringList{u"--input-encoding 不接受“gb2312”，可用的值：utf-8、utf-16le、utf-16be、gb18030/gbk、big5、"
                       "big5-hkscs、shift_jis、euc-jp、euc-kr、windows-1252/iso-8859-1。"_s};
    QTest::newRow("--input-encoding without --merge") << QStringList{u"--input-encoding=gbk"_s, a} << 2
                                                      << QStringList{u"选项 --input-encoding 只能与 --merge 一起使用"_s};
    // A folder is not searched for texts here; the message suggests the pattern the shell would
    // expand instead.
    QTest::newRow("a folder: a wildcard suggested")
        << QStringList{merge, o, out, a, u"sub"_s} << 1
        << QStringList{u"无法读取文件：\nsub"_s, u"原因：这是一个文件夹，不是文件；要合并其中的文本文件，请写作 sub/*.txt"_s};
}

// Nothing written, an existing output untouched, nothing left behind.
void TestCommandLine::refused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, messageParts);
    QVERIFY(writeFile(path(u"a.txt"_s), "a"));
    // The length is passed because the data ends in zero bytes, where a plain C string would be
    // cut off.
    QVERIFY(writeFile(path(u"binary.txt"_s), QByteArray("PK\x03\x04\0\0", 6)));
    QVERIFY(writeFile(path(u"ji.txt"_s), u"吉\n𠮷"_s.toUtf8()));
    QVERIFY(writeFile(path(u"序章.txt"_s), gbk(ShortGbkText)));
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    QVERIFY(writeFile(path(u"bad-rules.txt"_s), u"本章未完\n\n/(第.*章/\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"gbk-rules.txt"_s), gbk(u"本章未完"_s)));
    QVERIFY(writeFile(path(u"runaway-rules.txt"_s), "/(a+)+$/\n"));
    QVERIFY(writeFile(path(u"aaa.txt"_s), "ok\n" + QByteArray(5000, 'a') + "b\n"));
    QVERIFY(QDir(m_dir->path()).mkdir(u"sub"_s));
    // Taken after the last fixture file is written and before the program starts, so that a
    // difference later can only come from the run.
    const QStringList before = listing(m_dir->path());

    const Run r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    for (const QString &part : messageParts)
        QVERIFY2(r.errors.contains(part), qPrintable(r.errors));
    // Catches a new output as well as a leftover temporary file. That an existing output is
    // unchanged needs the comparison of its contents below.
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

// The names in made must be sorted as QDir::Name sorts them, because eachFolder() compares them
// with a sorted listing. An entry in contents belongs to the name at the same index, not to the
// folder at that index in the arguments: 乙 comes before 雨夜归人 in made even where it is given
// second.
void TestCommandLine::eachFolder_data()
{
    QTest::addColumn<QStringList>("options"); // before -o out and the folders
    QTest::addColumn<QStringList>("folders"); // of the fixture, under lib/
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("made");    // in out/, with their contents below
    QTest::addColumn<QList<QByteArray>>("contents");
    QTest::addColumn<QStringList>("messageParts");

    // Fixture: 雨夜归人/ with 第10章.txt "十\n", 第2章.txt "二\n" and 卷一/第1章.txt "一\n";
    // 乙/ with a.txt "a"; 空/ without text files; 坏/ with a file that is not text.
    const QByteArray novel = u"二\n十\n一\n"_s.toUtf8();
    const QStringList txt = {u"--format=txt"_s};
    QTest::newRow("every one made, in the order 添加文件夹 gives")
        << txt << QStringList{u"雨夜归人"_s, u"乙"_s} << 0 << QStringList{u"乙.txt"_s, u"雨夜归人.txt"_s}
        << QList<QByteArray>{"a", novel}
        << QStringList{u"（1/2）lib/雨夜归人 → out/雨夜归人.txt"_s, u"（2/2）lib/乙 → out/乙.txt"_s};
    // The exit code is 1 as soon as one folder fails, although the other output is made. The
    // summary at the end counts both and names the one that failed.
    QTest::newRow("a folder without text fails, the next is still made")
        << txt << QStringList{u"空"_s, u"乙"_s} << 1 << QStringList{u"乙.txt"_s} << QList<QByteArray>{"a"}
        << QStringList{u"文件夹中没有.txt文件：\nlib/空"_s, u"（2/2）lib/乙 → out/乙.txt"_s, u"完成1个，失败1个：空"_s};
    QTest::newRow("a merge that fails stops only its own output")
        << QStringList{u"--format=txt"_s, u"--utf8"_s} << QStringList{u"乙"_s, u"坏"_s, u"雨夜归人"_s} << 1
        << QStringList{u"乙.txt"_s, u"雨夜归人.txt"_s} << QList<QByteArray>{"a", novel}
        << QStringList{u"无法转换为UTF-8的文件："_s, u"坏/binary.txt"_s, u"完成2个，失败1个：坏"_s};
    // The files directly in the folder come first, in natural order, 第2章 before 第10章; then those
    // of the subfolder, 第1章 among them. The format is accepted in capitals.
    QTest::newRow("headings for each output's own files")
        << QStringList{u"--format=TXT"_s, u"--headings"_s} << QStringList{u"雨夜归人"_s} << 0
        << QStringList{u"雨夜归人.txt"_s}
        << QList<QByteArray>{u"第2章\n\n二\n第10章\n\n十\n第1章\n\n一\n"_s.toUtf8()} << QStringList();
}

// Each folder named on its own output; every option as for one merge.
void TestCommandLine::eachFolder()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, folders);
    QFETCH(int, exitCode);
    QFETCH(QStringList, made);
    QFETCH(QList<QByteArray>, contents);
    QFETCH(QStringList, messageParts);
    const QDir root(m_dir->path());
    for (const QString &folder : {u"lib/雨夜归人/卷一"_s, u"lib/乙"_s, u"lib/空"_s, u"lib/坏"_s, u"out"_s})
        QVERIFY(root.mkpath(folder));
    QVERIFY(writeFile(path(u"lib/雨夜归人/第10章.txt"_s), u"十\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"lib/雨夜归人/第2章.txt"_s), u"二\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"lib/雨夜归人/卷一/第1章.txt"_s), u"一\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"lib/乙/a.txt"_s), "a"));
    QVERIFY(writeFile(path(u"lib/空/notes.md"_s), "not a chapter"));
    QVERIFY(writeFile(path(u"lib/坏/binary.txt"_s), QByteArray("PK\x03\x04\0\0", 6)));

    // The row's options stand between --each-folder and -o. The folders are appended last, with
    // the lib/ prefix that the messages repeat.
    QStringList arguments = QStringList{u"--merge"_s, u"--each-folder"_s} + options + QStringList{u"-o"_s, u"out"_s};
    for (const QString &folder : folders)
        arguments.append(u"lib/"_s + folder);
    const Run r = run(arguments);
    QCOMPARE(r.exitCode, exitCode);
    for (const QString &part : messageParts)
        QVERIFY2(r.errors.contains(part), qPrintable(r.errors));
    // Hidden entries are listed too, so that a temporary file left in out/ would fail the
    // comparison. It also settles that made has as many names as there are files before the loop
    // reads them.
    QCOMPARE(QDir(path(u"out"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), made);
    for (qsizetype i = 0; i < made.size(); ++i)
        QCOMPARE(readFile(path(u"out/"_s + made.at(i))), contents.at(i));
}

// An output made into its own folder is not read back as a chapter next time.
void TestCommandLine::eachFolder_outputInsideItsFolder_notAChapter()
{
    QVERIFY(QDir(m_dir->path()).mkpath(u"书"_s));
    QVERIFY(writeFile(path(u"书/1.txt"_s), "1"));
    QVERIFY(writeFile(path(u"书/2.txt"_s), "2"));
    const QStringList arguments = {u"--merge"_s, u"--each-folder"_s, u"--format=txt"_s, u"-o"_s, u"书"_s, u"书"_s};
    // The first round makes 书/书.txt with "12". The second finds it lying beside 1.txt and 2.txt;
    // taken as a chapter, it would make the result "1212".
    for (int i = 0; i < 2; ++i) {
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(readFile(path(u"书/书.txt"_s)), QByteArray("12"));
    }
}

// Chapters in 雨夜归人/, a volume per subfolder, with its cover; another picture beside it.
static void writeNovel(const QDir &root)
{
    QVERIFY(root.mkpath(u"雨夜归人/卷一"_s) && root.mkpath(u"雨夜归人/卷二"_s));
    QVERIFY(writeFile(root.filePath(u"雨夜归人/卷一/第1章.txt"_s), u"一\n"_s.toUtf8()));
    QVERIFY(writeFile(root.filePath(u"雨夜归人/卷二/第2章.txt"_s), u"二\n"_s.toUtf8()));
    QImage picture(30, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QVERIFY(picture.save(root.filePath(u"雨夜归人/cover.png"_s)));
    QVERIFY(picture.save(root.filePath(u"other.jpg"_s)));
}

// Outline of the book's navigation as navOutline() returns it: title>page, with the chapters of a
// volume in brackets. Chapter numbers run on through the volumes, so the one chapter of 卷二 is
// c0002, not c0001.
static const QString NovelOutline
    = u"卷一>text/v001.xhtml[第1章>text/c0001.xhtml];卷二>text/v002.xhtml[第2章>text/c0002.xhtml]"_s;

void TestCommandLine::book_data()
{
    QTest::addColumn<QStringList>("options"); // before -o book.epub and the chapters
    QTest::addColumn<QString>("keptAuthor");  // the window's, in its settings
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("author"); // empty: none
    QTest::addColumn<QString>("cover");  // the book's picture, empty: none

    // Each option given wins over what would be found: 夜归 over the folder's name, 江南 over the 南山
    // in the settings, other.jpg over the folder's cover.png.
    QTest::newRow("title, author and cover given")
        << QStringList{u"--title"_s, u"夜归"_s, u"--author"_s, u"江南"_s, u"--cover"_s, u"other.jpg"_s} << u"南山"_s
        << u"夜归"_s << u"江南"_s << u"OEBPS/images/cover.jpg"_s;
    // The chapters lie in 卷一 and 卷二, so title and cover come from the folder above both, 雨夜归人.
    QTest::newRow("the dialog's: the folder's name, the window's author, the folder's cover")
        << QStringList() << u"南山"_s << u"雨夜归人"_s << u"南山"_s << u"OEBPS/images/cover.png"_s;
    // An empty value for --cover means no cover at all, although cover.png lies in the folder.
    // Without it the row would get that picture, like the one before.
    QTest::newRow("no author kept, no cover asked for")
        << QStringList{u"--cover="_s} << QString() << u"雨夜归人"_s << QString() << QString();
}

// The output's suffix makes a book; each folder a volume.
void TestCommandLine::book()
{
    QFETCH(QStringList, options);
    QFETCH(QString, keptAuthor);
    QFETCH(QString, title);
    QFETCH(QString, author);
    QFETCH(QString, cover);
    writeNovel(QDir(m_dir->path()));
    // The settings file must exist before the run, at the place under XDG_CONFIG_HOME where the
    // program reads it. For the row without an author no file is written at all.
    if (!keptAuthor.isEmpty()) {
        QVERIFY(QDir(m_config->path()).mkpath(u"Qoravin"_s));
        QVERIFY(writeFile(m_config->filePath(u"Qoravin/qoravin-txt-merger.conf"_s),
                          (u"[book]\nauthor="_s + keptAuthor + u'\n').toUtf8()));
    }
    const Run r = run(QStringList{u"--merge"_s} + options
                      + QStringList{u"-o"_s, u"book.epub"_s, u"雨夜归人/卷一/第1章.txt"_s, u"雨夜归人/卷二/第2章.txt"_s});
    QCOMPARE(r.errors, QString());
    QCOMPARE(r.exitCode, 0);
    const BookFiles book = readBook(readFile(path(u"book.epub"_s)));
    QVERIFY(book.ok);
    const QString opf = QString::fromUtf8(book.files.value(u"OEBPS/content.opf"_s));
    QVERIFY2(opf.contains(u"<dc:title>"_s + title + u"</dc:title>"_s), qPrintable(opf));
    // Only the end tag is matched, so attributes on the opening one do not matter. Without an
    // author the element has to be absent, not empty.
    QVERIFY2(author.isEmpty() ? !opf.contains(u"dc:creator"_s) : opf.contains(author + u"</dc:creator>"_s),
             qPrintable(opf));
    QStringList pictures = book.names.filter(u"OEBPS/images/"_s);
    // The whole list is compared: exactly one picture when a cover is expected, and none
    // otherwise.
    QCOMPARE(pictures, cover.isEmpty() ? QStringList() : QStringList{cover});
    QCOMPARE(navOutline(book.files.value(u"OEBPS/nav.xhtml"_s)), NovelOutline);
}

// With --each-folder and no format each folder becomes a book. The author given applies to both,
// while title, cover and volumes come from each folder: 乙 has no picture and gets no cover.
void TestCommandLine::eachFolder_books()
{
    const QDir root(m_dir->path());
    writeNovel(root);
    QVERIFY(root.mkpath(u"乙"_s) && root.mkpath(u"out"_s));
    QVERIFY(writeFile(path(u"乙/a.txt"_s), "a\x01b")); // a character a page cannot hold
    const Run r = run({u"--merge"_s, u"--each-folder"_s, u"--author=江南"_s, u"-o"_s, u"out"_s, u"雨夜归人"_s, u"乙"_s});
    QCOMPARE(r.exitCode, 0);
    // A character that XML cannot hold is dropped from a chapter and reported, while refused()
    // expects one in the author to stop the merge. The report follows the line of the output it
    // belongs to, here the last one.
    QVERIFY2(r.errors.endsWith(u"（2/2）乙 → out/乙.epub\n文中有1个电子书不能容纳的不可见字符，已略去。\n"_s),
             qPrintable(r.errors));
    const BookFiles novel = readBook(readFile(path(u"out/雨夜归人.epub"_s)));
    const BookFiles other = readBook(readFile(path(u"out/乙.epub"_s)));
    QVERIFY(novel.ok && other.ok);
    QCOMPARE(navOutline(novel.files.value(u"OEBPS/nav.xhtml"_s)), NovelOutline);
    QVERIFY(novel.names.contains(u"OEBPS/images/cover.png"_s));
    QVERIFY(novel.files.value(u"OEBPS/content.opf"_s).contains(u"<dc:title>雨夜归人</dc:title>"_s.toUtf8()));
    const QByteArray otherOpf = other.files.value(u"OEBPS/content.opf"_s);
    QVERIFY(otherOpf.contains(u"<dc:title>乙</dc:title>"_s.toUtf8()) && otherOpf.contains(u"江南</dc:creator>"_s.toUtf8()));
    QVERIFY(other.names.filter(u"OEBPS/images/"_s).isEmpty());
}

// Each rule's count on standard output, in the rules' order, the lines gone
// from the text (which is converted, to UTF-8 here).
void TestCommandLine::removeLines_countsPerRule()
{
    // The file has a byte order mark, CRLF breaks and a blank line, and none of these may become
    // part of a rule or a rule of its own: three counts are expected, the first without a mark
    // before it. Slashes around a rule make it a regular expression.
    QVERIFY(writeFile(path(u"rules.txt"_s), "\xEF\xBB\xBF" + u"本章未完\r\n\r\n/^求.+票/\r\n从未出现\r\n"_s.toUtf8()));
    QVERIFY(writeFile(path(u"1.txt"_s), gbk(u"第1章 开端\n本章未完，请点击下一页\n他来了。\n求月票！\n"_s)));
    QVERIFY(writeFile(path(u"2.txt"_s), u"本章未完\n她走了。"_s.toUtf8()));
    const Run r
        = run({ u"--merge"_s, u"--remove-lines"_s, u"rules.txt"_s, u"-o"_s, u"out.txt"_s, u"1.txt"_s, u"2.txt"_s });
    QCOMPARE(r.errors, QString());
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(QString::fromUtf8(readFile(path(u"out.txt"_s))), u"第1章 开端\n他来了。\n她走了。"_s);
    // 本章未完 counts 2, one line in each input; in 1.txt it is only the start of the line, yet the
    // whole line goes. The expression takes 求月票！, and a rule that matched nothing is still listed,
    // with 0.
    QCOMPARE(QString::fromUtf8(r.output), u"本章未完: 2 行\n/^求.+票/: 1 行\n从未出现: 0 行\n"_s);
}

// Looks for fragments of the help text, so the order and layout of the options may change freely.
// Only the usage line has a fixed place, at the start.
void TestCommandLine::help_listsTheMergeOptions()
{
    const Run r = run({u"--help"_s});
    QCOMPARE(r.exitCode, 0);
    const QString help = QString::fromUtf8(r.output);
    for (const QString &option :
         {u"--merge"_s, u"-o, --output 输出文件"_s, u"--encoding 编码"_s, u"utf-8、utf-8-bom、gb18030、big5"_s,
          u"--input-encoding 编码"_s, u"gb18030/gbk、big5、big5-hkscs"_s,
          u"--line-breaks 换行符"_s, u"keep、crlf、lf"_s, u"--utf8"_s, u"--newline"_s, u"--headings"_s,
          u"--natural-sort"_s, u"--to-simplified"_s, u"--to-traditional"_s, u"--to-taiwan"_s, u"-h, -?, --help"_s,
          u"-v, --version"_s, u"--title 书名"_s, u"--author 作者"_s, u"--cover 图片"_s, u"--each-folder"_s,
          u"--format 格式"_s, u"--merge --each-folder -o 输出文件夹"_s, u"--tidy"_s,
          u"--remove-lines 规则文件"_s})
        QVERIFY2(help.contains(option), qPrintable(help));
    // Wholly the program's own words: none of Qt's stock lines, in English or translated.
    for (const QString &stock : {u"--help-all"_s, u"Usage"_s, u"Options"_s, u"Arguments"_s, u"files"_s,
                                 u"Displays"_s, u"<"_s, u"在命令行选项上显示帮助"_s, u"显示版本信息"_s})
        QVERIFY2(!help.contains(stock, Qt::CaseInsensitive), qPrintable(stock));
    QVERIFY(help.startsWith(u"用法：qoravin-txt-merger [文件或文件夹...]\n"_s));
    // The program answers this with 1, while an unknown option together with --merge gives 2 in
    // refused_data().
    QCOMPARE(run({u"--help-all"_s}).exitCode, 1); // not an option of ours
}

// Taiwan and Macau get Traditional Chinese. English gets Simplified, as the program falls back to
// it for a language that is not Chinese.
void TestCommandLine::help_speaksTheSystemsChinese_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected"); // the program's description, the line for --help
    const QStringList traditional = {u"把多個文字檔依序合併為一個檔案。"_s, u"顯示本說明後結束。"_s};
    const QStringList simplified = {u"把多个文本文件按顺序合并为一个文件。"_s, u"显示本说明后退出。"_s};
    QTest::newRow("zh_TW") << u"zh_TW.UTF-8"_s << traditional;
    QTest::newRow("zh_MO") << u"zh_MO.UTF-8"_s << traditional;
    QTest::newRow("zh_CN") << u"zh_CN.UTF-8"_s << simplified;
    QTest::newRow("en_US") << u"en_US.UTF-8"_s << simplified;
}

// The language comes from the environment, as a terminal gives it.
void TestCommandLine::help_speaksTheSystemsChinese()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    const Run r = run({u"--help"_s}, locale);
    QCOMPARE(r.exitCode, 0);
    const QString help = QString::fromUtf8(r.output);
    for (const QString &text : expected)
        QVERIFY2(help.contains(text), qPrintable(help));
}

void TestCommandLine::slowMergeOnATerminal_data()
{
    QTest::addColumn<bool>("interrupted");
    QTest::newRow("Ctrl+C: stopped, the line cleared") << true;
    QTest::newRow("to the end: 100 %, then a new line") << false;
}

// A long merge with stderr on a terminal (a pseudo-terminal here): after a
// second a progress line shows. Ctrl+C then stops the merge, neither the
// output nor its temporary file is left, and the line is cleared for the
// message; a merge left to finish shows the whole and ends the line.
void TestCommandLine::slowMergeOnATerminal()
{
    QFETCH(bool, interrupted);
    // 32 MiB of GBK text converted to UTF-8 and to Taiwan's Traditional Chinese
    // sixteen times over: seconds of work, even for the table decoders and the
    // 简繁 conversion on many cores.
    qint64 blocks = 0;
    {
        QFile big(path(u"big.txt"_s));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One line is 40 bytes of GBK, so a block is 400,000 bytes. The loop stops after the first
        // block that reaches 32 MiB, which is the 84th, and leaves 33,600,000 bytes. The count is
        // kept because the size of the output is worked out from it.
        const QByteArray block = gbk(TwoText + u"\n"_s).repeated(10000);
        for (qint64 written = 0; written < 32 * 1024 * 1024; written += block.size(), ++blocks)
            QCOMPARE(big.write(block), qint64(block.size()));
    }
    QVERIFY(writeFile(path(u"out.txt"_s), "kept as it was"));
    const QStringList before = listing(m_dir->path());

    // This end plays the part of the terminal window: what the program writes to the other end is
    // read here. O_NOCTTY keeps it from becoming the test's controlling terminal, and closing it
    // on exec keeps the program from inheriting it.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    // Both calls are needed before the other end can be opened: the first sets its permissions,
    // the second unlocks it.
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    QVERIFY(terminal >= 0);
    QProcess process;
    // Runs in the child after QProcess has laid out its own pipes and before the program is
    // loaded, so it replaces the stderr pipe with the terminal. The copy made by dup2 stays open
    // across exec, although the original is marked to close.
    process.setChildProcessModifier([terminal] { ::dup2(terminal, STDERR_FILENO); });
    constexpr int inputs = 16;
    QStringList arguments = {u"--merge"_s, u"--utf8"_s, u"--to-taiwan"_s, u"-o"_s, u"out.txt"_s};
    for (int i = 0; i < inputs; ++i)
        arguments.append(u"big.txt"_s);
    start(process, arguments);
    // Once the child has its copy, the test closes its own. If it stayed open, reading the other
    // end would not fail when the program exits, and readTerminal would wait until its deadline.
    QVERIFY(process.waitForStarted());
    ::close(terminal);

    // Collects what the terminal shows until the text sought has appeared, the other end is closed
    // or a minute has passed. The whole buffer is searched each time, so text split between two
    // reads is still found, and a second call goes on with what the first collected.
    const auto readTerminal = [master](QByteArray &into, const QByteArray &until) {
        const QDeadlineTimer deadline(60000);
        while (!into.contains(until) && !deadline.hasExpired()) {
            pollfd p {master, POLLIN, 0};
            // Waits in steps of 100 ms, so that the deadline is looked at even when nothing is
            // written.
            if (::poll(&p, 1, 100) <= 0)
                continue;
            char buf[512];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                return;
            into.append(buf, n);
        }
    };
    QByteArray shown;
    // The signal must not be sent before this line shows: the test is about a merge already under
    // way, with a progress line to clear.
    readTerminal(shown, u"正在合并文件："_s.toUtf8());
    const bool running = process.state() == QProcess::Running;
    if (interrupted) {
        ::kill(pid_t(process.processId()), SIGINT);
        readTerminal(shown, u"合并已中断"_s.toUtf8());
    } else {
        readTerminal(shown, u"（100%）\r\n"_s.toUtf8()); // the terminal writes a new line as CR LF
    }
    QVERIFY(process.waitForFinished(60000));
    ::close(master);
    const QString text = QString::fromUtf8(shown);
    QVERIFY2(text.contains(u"正在合并文件："_s), shown.constData());
    QVERIFY2(running, "the merge ended before the progress line showed");
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    // The full size is checked, not the contents: a line is 59 bytes in UTF-8, so 16 inputs of 84
    // blocks with 10,000 lines each make 792,960,000 bytes.
    if (!interrupted) {
        QCOMPARE(process.exitCode(), 0);
        QVERIFY2(text.endsWith(u"（100%）\r\n"_s), shown.constData());
        // Each character of the text has a Traditional form as long in UTF-8.
        QCOMPARE(QFileInfo(path(u"out.txt"_s)).size(),
            inputs * blocks * 10000 * (TwoText + u"\n"_s).toUtf8().size());
        return;
    }
    // 130 is 128 plus 2, the number of SIGINT, as shells report it. Together with the normal exit
    // checked above it shows that the program caught the signal and ended by itself.
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(text.contains(u"合并已中断，没有写入任何内容。"_s), shown.constData());
    // The progress line cleared, so that the message starts a line of its own.
    QVERIFY2(text.contains(QRegularExpression(u"\r +\r合并已中断"_s)), shown.constData());
    // Neither a new file nor a leftover temporary one; the comparison below shows that the older
    // output was not touched.
    QCOMPARE(listing(m_dir->path()), before);
    QCOMPARE(readFile(path(u"out.txt"_s)), QByteArray("kept as it was"));
}

// Ctrl+C during the second output: it is not written, the first stays.
void TestCommandLine::eachFolder_ctrlC_keepsWhatWasMade()
{
    const QDir root(m_dir->path());
    QVERIFY(root.mkpath(u"甲"_s) && root.mkpath(u"乙"_s) && root.mkpath(u"out"_s));
    // One byte, so that the first output is finished almost at once and the signal falls into the
    // second.
    QVERIFY(writeFile(path(u"甲/a.txt"_s), "a"));
    {
        // 32 MiB of GBK converted eight times over (one file, seven links to it): seconds of work.
        QFile big(path(u"乙/0.txt"_s));
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray block = gbk(TwoText + u"\n"_s).repeated(10000);
        for (qint64 written = 0; written < 32 * 1024 * 1024; written += block.size())
            QCOMPARE(big.write(block), qint64(block.size()));
    }
    for (int i = 1; i < 8; ++i)
        QVERIFY(QFile::link(path(u"乙/0.txt"_s), path(u"乙/%1.txt"_s.arg(i))));
    // An older output under the name of the second one: the interrupted merge must leave it as it
    // is and not merely leave nothing new.
    QVERIFY(writeFile(path(u"out/乙.txt"_s), "kept as it was"));

    QProcess process;
    start(process, {u"--merge"_s, u"--each-folder"_s, u"--format=txt"_s, u"--utf8"_s, u"-o"_s, u"out"_s, u"甲"_s, u"乙"_s});
    QByteArray errors;
    const QDeadlineTimer deadline(60000);
    // Looks for the line that announces the second output, by which time the first is done. The
    // loop also ends when the program exits early, so that a failure does not cost the full
    // minute.
    while (!errors.contains(u"（2/2）"_s.toUtf8()) && !deadline.hasExpired() && process.state() != QProcess::NotRunning) {
        // Waits on standard output, the default channel, where nothing is expected. It serves as a
        // pause of up to 100 ms in which QProcess also takes in what arrives on stderr.
        process.waitForReadyRead(100);
        errors += process.readAllStandardError();
    }
    // Noted before the signal, since afterwards the program is expected to end. It is judged once
    // all of stderr has been read, so that a failure can show it.
    const bool running = process.state() == QProcess::Running;
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    errors += process.readAllStandardError();
    QVERIFY2(running, errors.constData());
    QCOMPARE(process.exitCode(), 130);
    QVERIFY2(QString::fromUtf8(errors).endsWith(u"已中断：已完成的1个保留，正在生成的没有写入。\n"_s), errors.constData());
    QCOMPARE(readFile(path(u"out/甲.txt"_s)), QByteArray("a"));
    QCOMPARE(readFile(path(u"out/乙.txt"_s)), QByteArray("kept as it was"));
    // Just 甲.txt and 乙.txt. Hidden files are counted, so a temporary file of the interrupted merge
    // would make it three.
    QCOMPARE(QDir(path(u"out"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);
}

// Without a GUI application, so the test itself needs no display either; QImage can fill and save
// its pictures without one.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
