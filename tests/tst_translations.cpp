/*
 * Checks which translation files a locale leads to and what the interface then says. choice()
 * compares the file names picked for a locale, while window() installs the translations into the
 * running application, builds a real MainWindow and reads its texts back. Both take their rows
 * from the _data function of the same name. The installed translators are state shared by all
 * rows, so cleanup() has to remove them in between.
 */
#include "AppTranslations.h"
#include "MainWindow.h"
#include "MergeWithProgress.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <QWidget>

using namespace Qt::StringLiterals;

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void choice_data();
    void choice();
    void window_data();
    void window();
};

// Qt Test calls this after every row, not just after every test function. Without it a zh_CN row
// could still show the Traditional texts installed for the zh_HK row before it.
void TestTranslations::cleanup()
{
    // A translator leaves the application when it is deleted.
    qDeleteAll(qApp->findChildren<QTranslator *>());
}

void TestTranslations::choice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("traditional");
    QTest::newRow("zh_TW") << u"zh_TW"_s << true;
    QTest::newRow("zh_HK") << u"zh_HK"_s << true;
    QTest::newRow("zh_MO") << u"zh_MO"_s << true;
    QTest::newRow("zh_Hant, no territory") << u"zh_Hant"_s << true;
    // A script in the locale outweighs its territory: Hant with CN is Traditional, Hans with HK in
    // the next row is Simplified.
    QTest::newRow("zh_Hant_CN") << u"zh_Hant_CN"_s << true;
    QTest::newRow("zh_Hans_HK: Simplified chosen outright") << u"zh_Hans_HK"_s << false;
    QTest::newRow("zh_CN") << u"zh_CN"_s << false;
    QTest::newRow("zh_SG") << u"zh_SG"_s << false;
    QTest::newRow("zh, no territory") << u"zh"_s << false;
    QTest::newRow("en_US") << u"en_US"_s << false;
    QTest::newRow("en_TW: Taiwan, not Chinese") << u"en_TW"_s << false;
    QTest::newRow("ja_JP") << u"ja_JP"_s << false;
    QTest::newRow("C") << u"C"_s << false;
}

void TestTranslations::choice()
{
    QFETCH(QString, locale);
    QFETCH(bool, traditional);
    const InterfaceTranslations chosen = interfaceTranslations(QLocale(locale));
    QCOMPARE(chosen.qt, traditional ? u"qtbase_zh_TW"_s : u"qtbase_zh_CN"_s);
    // Simplified needs no file of the program's own, so the name is empty there.
    QCOMPARE(chosen.app, traditional ? u"qoravin-txt-merger_zh_TW"_s : QString());
}

void TestTranslations::window_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("traditional");
    QTest::newRow("zh_TW") << u"zh_TW"_s << true;
    QTest::newRow("zh_HK") << u"zh_HK"_s << true;
    QTest::newRow("zh_CN") << u"zh_CN"_s << false;
    QTest::newRow("en_US") << u"en_US"_s << false;
}

// The translations as the program installs them, from wherever this platform
// keeps them (built in on Windows): the window's form, the texts set in code
// and Qt's own buttons all speak the same Chinese.
void TestTranslations::window()
{
    QFETCH(QString, locale);
    QFETCH(bool, traditional);
    struct Shown
    {
        QString title, mergeButton, listName, failure, qtOk;
    };
    const Shown expected = traditional
        ? Shown { u"QoravinTxt合併器"_s, u"開始合併"_s, u"檔案清單"_s,
              u"檔案合併失敗，沒有寫入任何內容。\n\n無法寫入檔案：\nout.txt\n\n原因：r"_s, u"確定"_s }
        : Shown { u"QoravinTxt合并器"_s, u"开始合并"_s, u"文件列表"_s,
              u"文件合并失败，没有写入任何内容。\n\n无法写入文件：\nout.txt\n\n原因：r"_s, u"确定"_s };

    // Comes before the window is built, because texts looked up during construction keep the
    // language of that moment.
    installTranslations(qApp, QLocale(locale));
    MainWindow window;
    QCOMPARE(window.windowTitle(), expected.title);
    auto *merge = window.findChild<QPushButton *>(u"mergeButton"_s);
    QVERIFY(merge);
    QCOMPARE(merge->text(), expected.mergeButton);
    auto *list = window.findChild<QWidget *>(u"fileListView"_s);
    QVERIFY(list);
    QCOMPARE(list->accessibleName(), expected.listName);

    MergeResult failed;
    failed.status = MergeResult::Failed;
    failed.failedOnOutput = true;
    failed.failedPath = u"out.txt"_s;
    failed.reason = u"r"_s;
    QCOMPARE(mergeFailureText(failed), expected.failure);

    // Context and source text must both match Qt's own entry, or translate() hands back "OK"
    // unchanged.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "OK"), expected.qtOk);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
