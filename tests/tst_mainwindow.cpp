#include "app/UFrmMain.h"
#include "filelist/FileListModel.h"
#include "filelist/FileSize.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

using namespace Qt::StringLiterals;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window_fixedAndPlaced();
    void layout_data();
    void layout();
    void hiddenLabels_stayHidden();
    void focusOrder();
    void list_columnsAndSettings();
    void banner_decoded();
    void addDialog_appendsChosenFilesInOrder();
    void addDialog_cancelAddsNothing();
    void drop_appendsOnlyTxt();
    void appendFiles_likeDialogPaths();

private:
    template <typename T>
    T *child(const char *name) const
    {
        return m_window->findChild<T *>(QString::fromLatin1(name));
    }
    void writeFile(const QString &name, const QByteArray &bytes);
    QStringList locations() const { return m_window->fileList()->locations(); }

    TFrmMain *m_window = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

void TestMainWindow::init()
{
    m_dir = new QTemporaryDir;
    m_window = new TFrmMain;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::cleanup()
{
    delete m_window;
    delete m_dir;
}

void TestMainWindow::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(m_dir->filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void TestMainWindow::window_fixedAndPlaced()
{
    QCOMPARE(m_window->windowTitle(), u"QoravinTxt合并器"_s);
    QCOMPARE(m_window->size(), QSize(600, 397));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    QCOMPARE(m_window->pos(), QPoint(380, 197));
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!m_window->windowIcon().isNull());
    QCOMPARE(m_window->font().family(), u"MS Sans Serif"_s);
}

void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    const QString window = u"TFrmMain"_s;
    QTest::newRow("ImgQQ") << u"ImgQQ"_s << window << QRect(26, 355, 32, 32) << QString();
    QTest::newRow("ImgHome") << u"ImgHome"_s << window << QRect(154, 356, 32, 32) << QString();
    QTest::newRow("Panel2") << u"Panel2"_s << window << QRect(0, 0, 600, 348) << QString();
    QTest::newRow("Panel1") << u"Panel1"_s << u"Panel2"_s << QRect(1, 1, 598, 73) << QString();
    QTest::newRow("Image1") << u"Image1"_s << u"Panel1"_s << QRect(430, 1, 150, 70) << QString();
    QTest::newRow("StaticText1") << u"StaticText1"_s << u"Panel1"_s << QRect(28, 17, 406, 41) << u"欢迎使用QoravinTXT合并器"_s;
    QTest::newRow("BtnAdd") << u"BtnAdd"_s << u"Panel2"_s << QRect(496, 100, 75, 25) << u"添加文件"_s;
    QTest::newRow("BtnDelete") << u"BtnDelete"_s << u"Panel2"_s << QRect(496, 138, 75, 25) << u"删除文件"_s;
    QTest::newRow("BtnClear") << u"BtnClear"_s << u"Panel2"_s << QRect(496, 172, 75, 25) << u"清空"_s;
    QTest::newRow("BtnUp") << u"BtnUp"_s << u"Panel2"_s << QRect(496, 206, 75, 25) << u"上移"_s;
    QTest::newRow("BtnDown") << u"BtnDown"_s << u"Panel2"_s << QRect(496, 242, 75, 25) << u"下移"_s;
    QTest::newRow("BtnMerge") << u"BtnMerge"_s << u"Panel2"_s << QRect(496, 276, 75, 25) << u"开始合并"_s;
    QTest::newRow("LvFiles") << u"LvFiles"_s << u"Panel2"_s << QRect(28, 100, 453, 201) << QString();
    QTest::newRow("TxtQQ") << u"TxtQQ"_s << window << QRect(60, 371, 58, 17) << QString();
    QTest::newRow("TxtHome") << u"TxtHome"_s << window << QRect(190, 370, 131, 20) << QString();
    QTest::newRow("StaticText2") << u"StaticText2"_s << window << QRect(352, 372, 232, 17) << u"如果感觉好用，请推荐给您身边的朋友们！"_s;
}

void TestMainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(widget->parentWidget()->objectName(), parentName);
    QCOMPARE(widget->geometry(), geometry);
    QVERIFY(widget->isVisible());
    if (!text.isEmpty()) {
        if (auto *button = qobject_cast<QPushButton *>(widget))
            QCOMPARE(button->text(), text);
        else
            QCOMPARE(qobject_cast<QLabel *>(widget)->text(), text);
    }
}

void TestMainWindow::hiddenLabels_stayHidden()
{
    for (const char *name : {"TxtAd1", "TxtAd2", "TxtAd3", "TxtAd4", "TxtAD"}) {
        auto *label = child<QLabel>(name);
        QVERIFY2(label, name);
        QCOMPARE(label->parentWidget()->objectName(), u"Panel2"_s);
        QCOMPARE(label->y(), 325);
        QVERIFY(label->isHidden());
    }
}

void TestMainWindow::focusOrder()
{
    // The buttons bottom to top, then the list; the labels take no focus.
    const QStringList expected = {u"BtnMerge"_s, u"BtnDown"_s, u"BtnUp"_s, u"BtnClear"_s,
                                  u"BtnDelete"_s, u"BtnAdd"_s, u"LvFiles"_s, u"BtnMerge"_s};
    QWidget *start = child<QWidget>("BtnMerge");
    start->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), start);
    QStringList seen = {start->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, expected);
}

void TestMainWindow::list_columnsAndSettings()
{
    auto *list = child<QTreeView>("LvFiles");
    QCOMPARE(list->model(), m_window->fileList());
    QCOMPARE(list->model()->rowCount(), 0);
    QHeaderView *header = list->header();
    QCOMPARE(header->count(), 3);
    QCOMPARE(header->sectionSize(0), 200);
    QCOMPARE(header->sectionSize(1), 75);
    QCOMPARE(header->sectionSize(2), 600);
    QVERIFY(!header->sectionsClickable());
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(list->editTriggers() & QAbstractItemView::EditKeyPressed);
    QVERIFY(!list->rootIsDecorated());
    // Wider than the list, so it scrolls sideways.
    QVERIFY(list->horizontalScrollBar()->maximum() > 0);
    const QPalette pal = list->palette();
    QCOMPARE(pal.color(QPalette::Inactive, QPalette::Highlight), pal.color(QPalette::Active, QPalette::Highlight));

    writeFile(u"a.txt"_s, "abc");
    m_window->WMDropFiles({QUrl::fromLocalFile(m_dir->filePath(u"a.txt"_s))});
    const QVariant icon = list->model()->index(0, 0).data(Qt::DecorationRole);
    QVERIFY(!qvariant_cast<QIcon>(icon).isNull());
    QVERIFY(!list->model()->index(0, 0).data(Qt::ToolTipRole).isValid());
}

void TestMainWindow::banner_decoded()
{
    auto *banner = child<QLabel>("Image1");
    QCOMPARE(banner->pixmap().size(), QSize(150, 70));
}

void TestMainWindow::addDialog_appendsChosenFilesInOrder()
{
    writeFile(u"b.txt"_s, "bb");
    writeFile(u"a.TXT"_s, QByteArray(2048, 'a'));
    writeFile(u"第1章.txt"_s, "");
    writeFile(u"c.log"_s, "no");
    m_window->WMDropFiles({QUrl::fromLocalFile(m_dir->filePath(u"b.txt"_s))});

    bool checked = false;
    QTimer::singleShot(0, this, [&] {
        auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QCOMPARE(dlg->nameFilters(), QStringList{u"文本文档(*.txt)"_s});
        QCOMPARE(dlg->defaultSuffix(), u"txt"_s);
        QCOMPARE(dlg->fileMode(), QFileDialog::ExistingFiles);
        QVERIFY(!dlg->windowTitle().isEmpty());
        dlg->setDirectory(m_dir->path());
        // The filter lists upper-case names too, and hides other extensions.
        auto *view = dlg->findChild<QListView *>(u"listView"_s);
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 3);
        dlg->findChild<QLineEdit *>(u"fileNameEdit"_s)->setText(uR"("第1章.txt" "a.TXT" "b.txt")"_s);
        checked = true;
        QMetaObject::invokeMethod(dlg, "accept");
    });
    QTest::mouseClick(child<QPushButton>("BtnAdd"), Qt::LeftButton);
    QVERIFY(checked);

    const QStringList expected = {m_dir->filePath(u"b.txt"_s), m_dir->filePath(u"第1章.txt"_s),
                                  m_dir->filePath(u"a.TXT"_s), m_dir->filePath(u"b.txt"_s)};
    QCOMPARE(locations(), expected);
    FileListModel *model = m_window->fileList();
    QCOMPARE(model->entry(1).name, u"第1章.txt"_s);
    QCOMPARE(model->entry(1).sizeText, u"0 KB"_s);
    QCOMPARE(model->entry(2).sizeText, u"2 KB"_s);
}

void TestMainWindow::addDialog_cancelAddsNothing()
{
    QTimer::singleShot(0, this, [] {
        if (QWidget *dlg = QApplication::activeModalWidget())
            qobject_cast<QDialog *>(dlg)->reject();
    });
    QTest::mouseClick(child<QPushButton>("BtnAdd"), Qt::LeftButton);
    QCOMPARE(m_window->fileList()->rowCount(), 0);
}

void TestMainWindow::drop_appendsOnlyTxt()
{
    writeFile(u"a.txt"_s, "a");
    writeFile(u"b.TXT"_s, "b");
    writeFile(u"c.log"_s, "c");
    writeFile(u"notes.txt.bak"_s, "n");
    writeFile(u"readme"_s, "r");
    QVERIFY(QDir(m_dir->path()).mkdir(u"x.txt"_s));
    QStringList names = {u"a.txt"_s, u"b.TXT"_s, u"c.log"_s, u"notes.txt.bak"_s, u"readme"_s, u"x.txt"_s};
    QList<QUrl> urls;
    for (const QString &n : names)
        urls.append(QUrl::fromLocalFile(m_dir->filePath(n)));
    urls.append(QUrl(u"https://example.com/web.txt"_s));

    // Through the real drop path of the window.
    QMimeData mime;
    mime.setUrls(urls);
    const QPoint at = child<QWidget>("LvFiles")->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window, &drop);

    QCOMPARE(locations(), (QStringList{m_dir->filePath(u"a.txt"_s), m_dir->filePath(u"x.txt"_s)}));
    QCOMPARE(m_window->fileList()->entry(1).sizeText, UnmeasurableSizeText());
}

void TestMainWindow::appendFiles_likeDialogPaths()
{
    // Start-up arguments: no extension test, relative paths made absolute,
    // a missing file gets a row that says it cannot be read.
    writeFile(u"notes.md"_s, "m");
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_window->AppendFiles({u"notes.md"_s, u"missing.txt"_s});
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(locations(), (QStringList{m_dir->filePath(u"notes.md"_s), m_dir->filePath(u"missing.txt"_s)}));
    QCOMPARE(m_window->fileList()->entry(1).sizeText, UnmeasurableSizeText());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
