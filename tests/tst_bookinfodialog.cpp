/*
 * Checks which title, author and cover are proposed for a set of chapter files, and how the dialog
 * lets a person change them. The proposal rests on the folder that the inputs share: it names the
 * book and is searched for a cover, and the output's file name stands in for the title when there
 * is no such folder. The dialog tests pass in a BookInfo, reach the fields by object name, type or
 * click, and read the outcome from bookInfo or the dialog's result. Where a call blocks in a modal
 * dialog, the action inside it is queued with a timer beforehand.
 */
#include "BookDefaults.h"
#include "BookInfoDialog.h"
#include "PathRules.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestBookInfoDialog : public QObject
{
    Q_OBJECT

private slots:
    void title_folderElseOutput_data();
    void title_folderElseOutput();
    void cover_foundBesideTheChapters_data();
    void cover_foundBesideTheChapters();
    void dialog_showsProposalAndGivesWhatWasTyped();
    void dialog_blankTitle_cannotBeAccepted();
    void dialog_escape_cancels();
    void dialog_coverChosenPreviewedAndCleared();

private:
    // Finds a widget at any depth by type and object name together, and gives null when either
    // does not match. Renaming a widget in the dialog therefore breaks these tests when they run,
    // not when they are built.
    template <typename T>
    static T *child(QWidget *dialog, const char *name)
    {
        return dialog->findChild<T *>(QString::fromLatin1(name));
    }
};

void TestBookInfoDialog::title_folderElseOutput_data()
{
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("title");
#ifdef Q_OS_WIN
    // Two drives share no folder at all; on other systems both roots are "/", which must count as
    // nothing shared either.
    const QString root = u"C:/"_s, otherRoot = u"D:/"_s;
#else
    const QString root = u"/"_s, otherRoot = u"/"_s;
#endif
    QTest::newRow("one folder") << QStringList{root + u"书/雨夜归人/第1章.txt"_s, root + u"书/雨夜归人/第2章.txt"_s}
                                << root + u"书/雨夜归人"_s << u"雨夜归人"_s;
    // The preface lies in the parent itself and the chapters one level below, so the parent is the
    // deepest folder that holds them all.
    QTest::newRow("volumes under one parent, a preface beside them")
        << QStringList{root + u"雨夜归人/序章.txt"_s, root + u"雨夜归人/卷一/第1章.txt"_s,
                       root + u"雨夜归人/卷二/第1章.txt"_s}
        << root + u"雨夜归人"_s << u"雨夜归人"_s;
    // 卷一 is the beginning of 卷一二 as text, so folders have to be compared by whole names; only 书 is
    // shared.
    QTest::newRow("names that begin alike are different folders")
        << QStringList{root + u"书/卷一/1.txt"_s, root + u"书/卷一二/2.txt"_s} << root + u"书"_s << u"书"_s;
    QTest::newRow("nothing shared but the root: the output's name")
        << QStringList{root + u"甲/1.txt"_s, otherRoot + u"乙/2.txt"_s} << QString() << u"全书"_s;
    // A root has no name to serve as a title, so the shared folder comes back empty and the
    // output's name is used.
    QTest::newRow("files in the root itself") << QStringList{root + u"1.txt"_s, root + u"2.txt"_s} << QString()
                                              << u"全书"_s;
    // On Windows these inputs have backslashes while the folder expected has forward slashes;
    // elsewhere the conversion changes nothing.
    QTest::newRow("the list's own separators")
        << QStringList{QDir::toNativeSeparators(root + u"书/1.txt"_s), QDir::toNativeSeparators(root + u"书/2.txt"_s)}
        << root + u"书"_s << u"书"_s;
    QTest::newRow("no inputs") << QStringList() << QString() << u"全书"_s;
}

void TestBookInfoDialog::title_folderElseOutput()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, folder);
    QFETCH(QString, title);
#ifdef Q_OS_WIN
    const QString out = u"C:/out/全书.epub"_s;
#else
    const QString out = u"/out/全书.epub"_s;
#endif
    // The folder is compared first, so a failure shows whether the shared folder or the title made
    // from it is wrong.
    QCOMPARE(commonFolder(inputs), folder);
    QCOMPARE(BookDefaults::title(inputs, out), title);
}

void TestBookInfoDialog::cover_foundBesideTheChapters_data()
{
    QTest::addColumn<QStringList>("files"); // in the test folder; a name ending in "/" is a folder
    QTest::addColumn<QString>("cover");
    const QStringList chapters = {u"书/第1章.txt"_s, u"书/第2章.txt"_s};
    QTest::newRow("none") << chapters << QString();
    QTest::newRow("cover.jpg") << chapters + QStringList{u"书/cover.jpg"_s} << u"书/cover.jpg"_s;
    QTest::newRow("封面.png") << chapters + QStringList{u"书/封面.png"_s} << u"书/封面.png"_s;
    // Case does not matter for the match, but the path keeps the capitals of the file.
    QTest::newRow("in capitals") << chapters + QStringList{u"书/Cover.JPEG"_s} << u"书/Cover.JPEG"_s;
    // The order of preference decides, not the order in which the files were made: 封面.png is
    // written first and still loses.
    QTest::newRow("cover.jpg before 封面.png")
        << chapters + QStringList{u"书/封面.png"_s, u"书/cover.jpg"_s} << u"书/cover.jpg"_s;
    // Three near misses: a digit after the name, a suffix that is not accepted, and another name.
    QTest::newRow("other pictures are not covers")
        << chapters + QStringList{u"书/cover1.jpg"_s, u"书/封面.gif"_s, u"书/back.png"_s} << QString();
    QTest::newRow("a folder named like one") << chapters + QStringList{u"书/cover.jpg/"_s} << QString();
    // The chapters share 书, so that folder is searched and the ones below it are not.
    QTest::newRow("a volume's picture is not the book's")
        << QStringList{u"书/卷一/第1章.txt"_s, u"书/卷二/第1章.txt"_s, u"书/卷一/cover.jpg"_s} << QString();
    QTest::newRow("the book's, beside its volumes")
        << QStringList{u"书/卷一/第1章.txt"_s, u"书/卷二/第1章.txt"_s, u"书/封面.jpg"_s} << u"书/封面.jpg"_s;
}

// The chapter folder is the one looked in; the name alone makes a cover.
void TestBookInfoDialog::cover_foundBesideTheChapters()
{
    QFETCH(QStringList, files);
    QFETCH(QString, cover);
    QTemporaryDir dir;
    const QDir root(dir.path());
    QStringList inputs;
    for (const QString &file : files) {
        // Makes the parent folders first, as writing a file does not create them; mkpath also
        // succeeds for folders already there.
        QVERIFY(root.mkpath(QFileInfo(root.filePath(file)).absolutePath()));
        if (file.endsWith(u'/'))
            QVERIFY(root.mkpath(file));
        else
            QVERIFY(writeFile(root.filePath(file), "x"));
        // Only the chapters are passed on, so a picture has to be found by looking in their
        // folder.
        if (file.endsWith(u".txt"_s))
            inputs.append(QDir::toNativeSeparators(root.filePath(file)));
    }
    // The output is named 全书 and the folder 书, so the title below shows which of the two was used.
    const BookInfo book = BookDefaults::forInputs(inputs, root.filePath(u"全书.epub"_s), u"某人"_s);
    QCOMPARE(book.title, u"书"_s);
    QCOMPARE(book.author, u"某人"_s);
    // An empty name needs its own case, because filePath of an empty name gives the folder itself
    // and not an empty string.
    QCOMPARE(book.coverPath, cover.isEmpty() ? QString() : root.filePath(cover));
}

void TestBookInfoDialog::dialog_showsProposalAndGivesWhatWasTyped()
{
    BookInfo proposed;
    proposed.title = u"雨夜归人"_s;
    proposed.author = u"南山"_s;
    proposed.language = u"zh-TW"_s;
    BookInfoDialog dialog(proposed, QString());
    dialog.show();
    QCOMPARE(dialog.objectName(), u"bookInfoDialog"_s);
    QCOMPARE(dialog.windowTitle(), u"电子书信息"_s);
    auto *title = child<QLineEdit>(&dialog, "titleEdit");
    auto *author = child<QLineEdit>(&dialog, "authorEdit");
    QCOMPARE(title->text(), u"雨夜归人"_s);
    QCOMPARE(author->text(), u"南山"_s);
    // The title has the focus from the start, so a person can type at once.
    QCOMPARE(dialog.focusWidget(), title);
    QCOMPARE(child<QLineEdit>(&dialog, "coverEdit")->text(), QString());
    QCOMPARE(child<QLabel>(&dialog, "coverPreview")->text(), u"无封面"_s);

    // Typing replaces the selected proposal.
    title->insert(u"  夜归人 "_s);
    author->clear();
    // Blanks around the title are cut off, and the author, unlike the title, may be left empty.
    // Nothing here edits the language, so it must come back as proposed.
    const BookInfo book = dialog.bookInfo();
    QCOMPARE(book.title, u"夜归人"_s);
    QCOMPARE(book.author, QString());
    QCOMPARE(book.coverPath, QString());
    QCOMPARE(book.language, u"zh-TW"_s);
}

void TestBookInfoDialog::dialog_blankTitle_cannotBeAccepted()
{
    BookInfo proposed;
    proposed.title = u"书"_s;
    BookInfoDialog dialog(proposed, QString());
    dialog.show();
    QPushButton *ok = child<QDialogButtonBox>(&dialog, "buttons")->button(QDialogButtonBox::Ok);
    QVERIFY(ok->isEnabled());
    // An ideographic space between ordinary ones: the text is not empty, but nothing is left of it
    // once trimmed.
    child<QLineEdit>(&dialog, "titleEdit")->setText(u" \u3000 "_s);
    QVERIFY(!ok->isEnabled());
    // Return must not get past the disabled button; the same key accepts the dialog below once
    // there is a title again.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    child<QLineEdit>(&dialog, "titleEdit")->setText(u"书"_s);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestBookInfoDialog::dialog_escape_cancels()
{
    BookInfo proposed;
    proposed.title = u"书"_s;
    BookInfoDialog dialog(proposed, QString());
    // exec does not return until the dialog closes, so the key press is queued first and is sent
    // from the event loop inside exec.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

// 选择… opens in the chapter folder and shows what it took; 不用封面 leaves none.
void TestBookInfoDialog::dialog_coverChosenPreviewedAndCleared()
{
    QTemporaryDir dir;
    // The preview keeps these proportions: 400 shrinks to 96, a factor of 0.24, and 300 then
    // becomes 72.
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QVERIFY(picture.save(dir.filePath(u"封面.png"_s)));
    // Bears a cover's name but cannot be decoded. The path is shown all the same, and the preview
    // says 无预览, which is different from having no cover.
    QVERIFY(writeFile(dir.filePath(u"cover.jpg"_s), "not a picture"));
    BookInfo proposed;
    proposed.title = u"书"_s;
    proposed.coverPath = dir.filePath(u"cover.jpg"_s);
    BookInfoDialog dialog(proposed, dir.path());
    dialog.show();
    auto *cover = child<QLineEdit>(&dialog, "coverEdit");
    auto *preview = child<QLabel>(&dialog, "coverPreview");
    QCOMPARE(cover->text(), QDir::toNativeSeparators(dir.filePath(u"cover.jpg"_s)));
    QCOMPARE(preview->text(), u"无预览"_s);

    QString startedIn;
    // The click on the button below blocks while the file dialog is open, so its answer has to be
    // queued before the click.
    QTimer::singleShot(0, &dialog, [&startedIn, &dir] {
        // Null when no file dialog is active; startedIn then stays empty and the comparison after
        // the click fails.
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files)
            return;
        // Joins the dialog's name and its folder so that one comparison checks both.
        startedIn = files->objectName() + u' ' + files->directory().absolutePath();
        files->selectFile(dir.filePath(u"封面.png"_s));
        // accept is protected in QFileDialog, so it is called by name through the meta-object;
        // queued, it runs after this function has returned.
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    });
    QTest::mouseClick(child<QPushButton>(&dialog, "chooseCoverButton"), Qt::LeftButton);
    QCOMPARE(startedIn, u"coverDialog "_s + QDir(dir.path()).absolutePath());
    // The field shows native separators, but the path given back has forward slashes.
    QCOMPARE(dialog.bookInfo().coverPath, dir.filePath(u"封面.png"_s));
    QVERIFY(!preview->pixmap().isNull());
    QCOMPARE(preview->pixmap().size(), QSize(72, 96));

    // Clearing takes away the path, its text and the preview together, and leaves the dialog open.
    QTest::mouseClick(child<QPushButton>(&dialog, "clearCoverButton"), Qt::LeftButton);
    QCOMPARE(dialog.bookInfo().coverPath, QString());
    QCOMPARE(cover->text(), QString());
    QCOMPARE(preview->text(), u"无封面"_s);
    QVERIFY(dialog.isVisible());
}

// Widgets need a full QApplication, which this macro creates before it runs the tests.
QTEST_MAIN(TestBookInfoDialog)
#include "tst_bookinfodialog.moc"
