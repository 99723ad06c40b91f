/*
 * Captures what ProgressLine writes through its callback and compares it character by character,
 * carriage returns and padding included. The line is redrawn in place, so a shorter text has to be
 * padded and a stopped merge blanked out, both measured in terminal columns rather than
 * characters. terminalColumns() is therefore used for the expected values and has a table of its
 * own.
 */
#include "ProgressLine.h"
#include "SizeFormat.h"

#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ProgressLine::End)

// The command line's progress line, as the terminal receives it.
class TestProgressLine : public QObject
{
    Q_OBJECT

private slots:
    void end_data();
    void end();
    void shorterLine_coversTheLongerOne();
    void terminalColumns_data();
    void terminalColumns();
};

void TestProgressLine::end_data()
{
    QTest::addColumn<ProgressLine::End>("end");
    QTest::addColumn<bool>("lasted"); // long enough to be shown
    QTest::newRow("merged: the whole, then a new line") << ProgressLine::End::Merged << true;
    QTest::newRow("failed or interrupted: cleared") << ProgressLine::End::Stopped << true;
    QTest::newRow("a quick merge shows nothing") << ProgressLine::End::Merged << false;
    QTest::newRow("a quick failure shows nothing") << ProgressLine::End::Stopped << false;
}

// The last updates of a merge come faster than the line is redrawn; the line
// must not stay at the last one it drew (92 %), nor leave the cursor behind it.
void TestProgressLine::end()
{
    QFETCH(ProgressLine::End, end);
    QFETCH(bool, lasted);
    QString written;
    // With 0 the line appears at the first update; with an hour, in milliseconds, it cannot appear
    // while the test runs.
    ProgressLine line([&written](const QString &text) { written += text; }, lasted ? 0 : 3600 * 1000);
    const qint64 total = 512 * 1024 * 1024;
    line.update(0, total);
    const QString first = written;
    line.update(total / 100 * 92, total);
    line.update(total, total);
    line.finish(end);
    if (!lasted) {
        QCOMPARE(written, QString());
        return;
    }
    QCOMPARE(first, u"\r正在合并文件："_s + formatByteCount(0, SizeStyle::Brief) + u" / "_s
                        + formatByteCount(total, SizeStyle::Brief) + u"（0%）"_s);
    const QString after = written.mid(first.size());
    // The 92 % update is missing from the output because it follows the first drawing too closely.
    // finish() has to write the final state itself, whatever was drawn last.
    if (end == ProgressLine::End::Merged) {
        const QString whole = formatByteCount(total, SizeStyle::Brief);
        QCOMPARE(after, u"\r正在合并文件："_s + whole + u" / "_s + whole + u"（100%）\n"_s);
    } else {
        // Spaces cover the text that was drawn, and the second \r takes the cursor back to the
        // start. mid(1) leaves out the leading \r, which takes up no column.
        QCOMPARE(after, u'\r' + QString(::terminalColumns(first.mid(1)), u' ') + u'\r');
    }
}

void TestProgressLine::shorterLine_coversTheLongerOne()
{
    QString written;
    // Assigned, not appended: just the latest drawing matters here.
    ProgressLine line([&written](const QString &text) { written = text; }, 0);
    line.update(999, 1000);
    const int longer = ::terminalColumns(written.mid(1));
    QTest::qWait(250); // the line is redrawn at most five times a second
    // A total of 0 means that no share can be given, so the line shrinks to the bytes done,
    // without total or percentage.
    line.update(0, 0);
    const QString shorter = u"正在合并文件："_s + formatByteCount(0, SizeStyle::Brief);
    QCOMPARE(written, u'\r' + shorter + QString(longer - ::terminalColumns(shorter), u' '));
}

void TestProgressLine::terminalColumns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("columns");
    QTest::newRow("ASCII") << u"474.8 MB / 512.0 MB"_s << 19;
    // Seven wide characters up to the colon make 14 columns; two wide brackets and the three
    // characters of 92% make 7.
    QTest::newRow("Chinese and full-width punctuation") << u"正在合并文件：（92%）"_s << 14 + 7;
    QTest::newRow("beyond the BMP") << u"𠮷a"_s << 3;
    QTest::newRow("nothing") << QString() << 0;
}

void TestProgressLine::terminalColumns()
{
    QFETCH(QString, text);
    QFETCH(int, columns);
    QCOMPARE(::terminalColumns(text), columns);
}

QTEST_GUILESS_MAIN(TestProgressLine)
#include "tst_progressline.moc"
