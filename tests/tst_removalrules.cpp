/*
 * Follows the removal rules through the interface: typed and checked in RemovalRulesDialog, tried
 * out in its preview, switched on in the merge menu, stored for the next window and reported after
 * a merge. The menu ties them to the output encoding, since removing lines or tidying paragraphs
 * requires converted output. Settings go to a temporary folder renewed for each test, which must
 * be in place before a window is built.
 */
#include "ListActions.h"
#include "MainWindow.h"
#include "MergeOptionsMenu.h"
#include "RemovalRulesDialog.h"
#include "TestSupport.h"
#include "UserTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Flattens the two levels of the preview, rules and the lines they remove, into one list; two
// spaces mark a child, so a single comparison checks order and nesting.
QStringList treeTexts(const QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = tree->topLevelItem(i);
        texts.append(item->text(0));
        for (int c = 0; c < item->childCount(); ++c)
            texts.append(u"  "_s + item->child(c)->text(0));
    }
    return texts;
}

QString checkedEncoding(const MergeOptionsMenu *menu)
{
    // Relies on one choice being checked, as checkedAction() is null otherwise.
    return menu->outputEncodingChoices()->checkedAction()->data().toString();
}

} // namespace

// The rules' editor, its preview, and the two options in the merge menu.
class TestRemovalRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void editor_refusesAnInvalidRule_namingRuleAndLine();
    void preview_showsWhatEachRuleRemoves_writesNothing();
    void menu_optionsTakeNoConversionToUtf8_andBack();
    void rules_keptForTheNextWindow();
    void successMessage_countsRemovedLines();

private:
    // Holds the text files of a test; the settings have a folder of their own, so they do not turn
    // up when this one is listed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_settings;
};

void TestRemovalRules::initTestCase()
{
    QCoreApplication::setOrganizationName(u"QoravinTest"_s);
    QSettings::setDefaultFormat(QSettings::IniFormat);
}

void TestRemovalRules::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_settings = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_settings->isValid());
    // Applies to QSettings objects created from now on, so it has to come before a test builds its
    // window. A new empty folder keeps one test's stored rules out of the next.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings->path());
}

void TestRemovalRules::cleanup()
{
    m_dir.reset();
    m_settings.reset();
}

void TestRemovalRules::editor_refusesAnInvalidRule_namingRuleAndLine()
{
    RemovalRulesDialog dialog(u"本章未完\n\n/(第.*章/\n"_s, {}, {}, {}, nullptr);
    dialog.show();
    QVERIFY(!dialog.findChild<QPushButton *>(u"previewButton"_s)->isEnabled()); // nothing listed
    // An invalid rule makes accept() return without closing, so the result keeps its initial value
    // and the dialog stays open with the problem shown.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isVisible());
    const QLabel *problem = dialog.findChild<QLabel *>(u"removalRulesProblem"_s);
    QVERIFY(problem->isVisible());
    QVERIFY2(
        problem->text().contains(u"净化规则第3行的“/(第.*章/”不是有效的正则表达式"_s), qPrintable(problem->text()));
    dialog.findChild<QPlainTextEdit *>(u"removalRulesEdit"_s)->setPlainText(u"本章未完\n/(第.*章)/"_s);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestRemovalRules::preview_showsWhatEachRuleRemoves_writesNothing()
{
    const QString a = m_dir->filePath(u"第1章.txt"_s), b = m_dir->filePath(u"第2章.txt"_s);
    const QString binary = m_dir->filePath(u"图.txt"_s);
    // The first file is GB18030 and the second UTF-8, so the same rule text has to match in both
    // encodings.
    QVERIFY(writeFile(a,
        encodeText("GB18030",
            u"第1章 开端\n本章未完，请点击下一页继续阅读\n那天晚上雨下得很大，街上几乎没有行人。\n求月票！\n"_s)));
    QVERIFY(writeFile(b, u"本章未完\n她走了。\n本章未完\n本章未完\n"_s.toUtf8()));
    // The length is passed because the data contains NUL bytes, at which a plain string literal
    // would end.
    QVERIFY(writeFile(binary, QByteArray("PK\x03\x04\0\0", 6)));
    const QStringList before = listing(m_dir->path());
    RemovalRulesDialog dialog(u"本章未完\n/^求.+票/\n从未出现"_s, { a, b, binary },
        { u"第1章.txt"_s, u"第2章.txt"_s, u"图.txt"_s }, {}, nullptr);
    dialog.show();
    // The spy is connected before the click so that it cannot miss the signal. The preview is
    // ready some time after the click returns, hence the wait.
    QSignalSpy shown(&dialog, &RemovalRulesDialog::previewShown);
    QTest::mouseClick(dialog.findChild<QPushButton *>(u"previewButton"_s), Qt::LeftButton);
    QVERIFY(shown.wait(10000));
    QCOMPARE(treeTexts(dialog.findChild<QTreeWidget *>(u"removalPreview"_s)),
        (QStringList { u"本章未完：4 行"_s, u"  第1章.txt 第2行：本章未完，请点击下一页继续阅读"_s,
            u"  第2章.txt 第1行：本章未完"_s, u"  第2章.txt 第3行：本章未完"_s, u"/^求.+票/：1 行"_s,
            u"  第1章.txt 第4行：求月票！"_s, u"从未出现：0 行"_s, u"未能作为文本读取：图.txt"_s }));
    QCOMPARE(listing(m_dir->path()), before);
}

void TestRemovalRules::menu_optionsTakeNoConversionToUtf8_andBack()
{
    MainWindow window;
    MergeOptionsMenu *menu = window.findChild<ListActions *>()->mergeOptions();
    QCOMPARE(checkedEncoding(menu), u"unchanged"_s);
    // Switching this on moves the choice from "unchanged" to UTF-8, because tidied text cannot be
    // written without conversion.
    menu->tidyParagraphsAction()->setChecked(true);
    QCOMPARE(checkedEncoding(menu), u"utf-8"_s);
    QVERIFY(menu->options().converts());

    menu->setRemovalRules(u"本章未完"_s, true);
    QVERIFY(menu->removalRulesAction()->isChecked());
    QCOMPARE(menu->options().removalRules.size(), 1);
    for (QAction *choice : menu->outputEncodingChoices()->actions()) {
        // trigger() acts like a user's click and emits triggered(), which merely setting the check
        // mark would not do.
        if (choice->data().toString() == u"unchanged"_s)
            choice->trigger();
    }
    // Off, both; the rules stay written for later.
    QVERIFY(!menu->tidyParagraphsAction()->isChecked());
    QVERIFY(!menu->removalRulesInUse());
    QVERIFY(!menu->removalRulesAction()->isChecked());
    QCOMPARE(menu->removalRulesText(), u"本章未完"_s);
    QVERIFY(!menu->options().converts());

    // Asked to be in use, but blank lines hold no rule, so the encoding is not moved to UTF-8
    // either.
    menu->setRemovalRules(u"\n  \n"_s, true); // no rules: never in use
    QVERIFY(!menu->removalRulesInUse());
    QCOMPARE(checkedEncoding(menu), u"unchanged"_s);
}

void TestRemovalRules::rules_keptForTheNextWindow()
{
    {
        // The inner scope destroys this window before the next one is built, so nothing it holds
        // itself can carry the rules over.
        MainWindow window;
        window.findChild<ListActions *>()->mergeOptions()->setRemovalRules(u"本章未完\n/^求.+票/"_s, true);
    }
    MainWindow window;
    const MergeOptionsMenu *menu = window.findChild<ListActions *>()->mergeOptions();
    QCOMPARE(menu->removalRulesText(), u"本章未完\n/^求.+票/"_s);
    QVERIFY(menu->removalRulesInUse());
    // The encoding has to come back along with the rules, as rules in use and unchanged output
    // exclude each other.
    QCOMPARE(checkedEncoding(menu), u"utf-8"_s);
}

void TestRemovalRules::successMessage_countsRemovedLines()
{
    const RemovalRules rules = RemovalRules::fromText(u"本章未完\n/^求.+票/"_s);
    // The counts stand in the order of the rules, 37 for the first and 5 for the second. The
    // window reports their sum, 42, while the command line gives a line for each rule.
    QCOMPARE(UserTexts::removedLines(rules, { 37, 5 }, UserTexts::Interface::Window), u"净化规则共删除了 42 行。"_s);
    QCOMPARE(UserTexts::removedLines(rules, { 37, 5 }, UserTexts::Interface::CommandLine),
        u"本章未完: 37 行\n/^求.+票/: 5 行"_s);
    QCOMPARE(UserTexts::removedLines({}, {}, UserTexts::Interface::Window), QString());
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestRemovalRules)
#include "tst_removalrules.moc"
