#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AccessibleNames.h"
#include "AppFonts.h"
#include "AppSettings.h"
#include "BookDefaults.h"
#include "BookInfoDialog.h"
#include "BuildSettings.h"
#include "CheckWithProgress.h"
#include "ExternalLinks.h"
#include "FileListModel.h"
#include "FileListView.h"
#include "FolderAdder.h"
#include "JpegImage.h"
#include "ListActions.h"
#include "MergeOptionsMenu.h"
#include "MergeWithProgress.h"
#include "PathRules.h"
#include "RemovalRulesDialog.h"
#include "SaveFormats.h"
#include "UserTexts.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Every message of the program: caption "提示" and one OK button.
void showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, MainWindow::tr("提示"), text, QMessageBox::Ok, parent);
    box.exec();
}

// Named as PNG, so that Qt does not load each of its image plugins to ask
// whether it knows the data (about 2 ms at start-up).
QPixmap readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace

// Outside any namespace: the macro declares a global function.
static void initResources()
{
    // The pictures live in a static library; make sure the linker keeps them.
    Q_INIT_RESOURCE(app);
}

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
    , m_ui(std::make_unique<Ui::MainWindow>())
    , m_files(new FileListModel(this))
{
    initResources();
    m_ui->setupUi(this);
    // Fixed single border: minimise and close only, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 397);
    move(380, 197);
    loadPictures();
    nameStandInFace(this);
    drawBoldFromRegularFace(this);
    fitTextToWidth(m_ui->welcomeLabel);

    m_ui->homePageLink->setText(BuildSettings::HomePageAddress.toString());
    m_ui->chatLink->setText(BuildSettings::ContactNumber.toString());
    fitTextToWidth(m_ui->homePageLink);
    fitTextToWidth(m_ui->chatLink);
    // Labels have no click signal; the window watches the two that act as links.
    m_ui->homePageLink->installEventFilter(this);
    m_ui->chatLink->installEventFilter(this);

    setupFileList();

    // The buttons run the same commands as the list's menu and keys.
    m_listActions = new ListActions(m_ui->fileListView, m_files);
    ListActions *listActions = m_listActions;
    const MergeOptionsMenu *mergeOptions = listActions->mergeOptions();
    for (QAction *option : { mergeOptions->addLineBreaksAction(), mergeOptions->insertHeadingsAction(),
             mergeOptions->tidyParagraphsAction(), listActions->includeSubfoldersAction() })
        AppSettings::keepChecked(option);
    AppSettings::keepRemovalRules(listActions->mergeOptions());
    AppSettings::keepOutputChoices(mergeOptions->outputEncodingChoices(), mergeOptions->lineBreakChoices(),
                                   mergeOptions->chineseChoices());
    connect(mergeOptions, &MergeOptionsMenu::editRemovalRules, this, &MainWindow::editRemovalRules);
    connect(m_ui->addButton, &QPushButton::clicked, this, &MainWindow::addFiles);
    connect(m_ui->removeButton, &QPushButton::clicked, listActions, &ListActions::removeSelected);
    connect(m_ui->clearButton, &QPushButton::clicked, listActions, &ListActions::clear);
    connect(m_ui->upButton, &QPushButton::clicked, listActions, &ListActions::moveSelectedUp);
    connect(m_ui->downButton, &QPushButton::clicked, listActions, &ListActions::moveSelectedDown);
    connect(m_ui->mergeButton, &QPushButton::clicked, this, &MainWindow::mergeFiles);
    connect(listActions->addFolderAction(), &QAction::triggered, this, &MainWindow::addFolder);
    connect(listActions->checkChaptersAction(), &QAction::triggered, this, &MainWindow::checkChapters);
    m_folderAdder = new FolderAdder(this);
    connect(m_folderAdder, &FolderAdder::finished, this, &MainWindow::takeFolderResult);

    setAccessibleNames(this);
}

MainWindow::~MainWindow()
{
    // A folder still being read: its result will not come to restore the cursor.
    if (m_folderAdder->isBusy())
        QApplication::restoreOverrideCursor();
}

void MainWindow::loadPictures()
{
    setWindowIcon(QIcon(readPng(u":/resources/app-icon-48.png"_s)));
    m_ui->chatIcon->setPixmap(readPng(u":/resources/chat-32.png"_s));
    m_ui->homePageIcon->setPixmap(readPng(u":/resources/home-32.png"_s));
    m_files->setImages({QIcon(readPng(u":/resources/file-16.png"_s)), QIcon(readPng(u":/resources/file-16-alt.png"_s))});

    // The banner goes through libjpeg; a damaged picture leaves the header plain.
    QFile banner(u":/resources/banner.jpg"_s);
    if (banner.open(QIODevice::ReadOnly)) {
        const QImage image = decodeJpeg(banner.readAll());
        if (!image.isNull())
            m_ui->bannerLabel->setPixmap(QPixmap::fromImage(image));
    }
}

void MainWindow::setupFileList()
{
    setAcceptDrops(true);

    // The list's columns come from the model, whatever the form held at design time.
    m_files->clear();
    FileListView *list = m_ui->fileListView;
    list->setModel(m_files);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    list->setIconSize(QSize(16, 16));
    list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QHeaderView *header = list->header();
    header->setStretchLastSection(false);
    header->setSectionsClickable(false);
    header->setSectionsMovable(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(FileListModel::NameColumn, 200);
    header->resizeSection(FileListModel::SizeColumn, 75);
    header->resizeSection(FileListModel::LocationColumn, 600);

    // Keep the selection visible when the list loses the focus.
    QPalette pal = list->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setBrush(QPalette::Inactive, role, pal.brush(QPalette::Active, role));
    list->setPalette(pal);
}

void MainWindow::addFiles()
{
    // Made on first use: a file dialog costs thousands of icon look-ups, too
    // much to pay before the window first shows.
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        m_openDialog->setObjectName(u"openDialog"_s);
        AppSettings::restoreFolder(m_openDialog, u"open"_s);
    }
    m_openDialog->setWindowTitle(tr("请选择需要合并的文本文件"));
    m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_openDialog->setFileMode(QFileDialog::ExistingFiles);
    m_openDialog->setDefaultSuffix(u"txt"_s);
    m_openDialog->setNameFilter(tr("文本文档(*.txt)"));
    m_openDialog->setOption(QFileDialog::ReadOnly, false);
    m_openDialog->setSizeGripEnabled(true);
    // Take the files as the dialog lists them at acceptance: asked afterwards,
    // it may have re-sorted its view in the meantime and changed their order.
    QStringList chosen;
    const auto taken = connect(m_openDialog, &QFileDialog::filesSelected, this,
                               [&chosen](const QStringList &files) { chosen = files; });
    const int result = m_openDialog->exec();
    disconnect(taken);
    if (result != QDialog::Accepted)
        return;
    AppSettings::keepFolder(m_openDialog, u"open"_s);
    appendFiles(chosen);
}

void MainWindow::addFolder()
{
    QFileDialog folderDialog(this);
    folderDialog.setObjectName(u"folderDialog"_s);
    folderDialog.setWindowTitle(tr("请选择文件夹"));
    folderDialog.setFileMode(QFileDialog::Directory);
    folderDialog.setOption(QFileDialog::ShowDirsOnly);
    AppSettings::restoreFolder(&folderDialog, u"folder"_s);
    if (folderDialog.exec() != QDialog::Accepted || folderDialog.selectedFiles().isEmpty())
        return;
    AppSettings::keepFolder(&folderDialog, u"folder"_s);
    appendFolder(folderDialog.selectedFiles().constFirst());
}

void MainWindow::appendFolder(const QString &folder)
{
    m_folderRequests.append({ folder });
    startFolderRequest();
}

bool MainWindow::isAddingFolder() const
{
    return m_folderAdder->isBusy() || !m_folderRequests.isEmpty();
}

// One request at a time, in the order made, so that launches and 添加文件夹
// add in the order they came.
void MainWindow::startFolderRequest()
{
    if (m_folderAdder->isBusy() || m_folderRequests.isEmpty())
        return;
    // Busy, not waiting: the window stays usable while the folder is read.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_listActions->addFolderAction()->setEnabled(false);
    m_folderAdder->start(m_folderRequests.takeFirst(), m_listActions->includeSubfoldersAction()->isChecked());
}

void MainWindow::takeFolderResult(const FolderAdder::Result &result)
{
    QApplication::restoreOverrideCursor();
    m_listActions->addFolderAction()->setEnabled(true);
    m_listActions->appendEntries(result.entries);
    QStringList said;
    const auto folders = [](const QStringList &paths) {
        QStringList shown;
        for (const QString &path : paths)
            shown.append(QDir::toNativeSeparators(path));
        return shown.join(u'\n');
    };
    if (!result.unreadable.isEmpty())
        said.append(tr("无法读取文件夹：\n%1").arg(folders(result.unreadable)));
    if (result.unreadableFolders > 0)
        said.append(tr("有%1个子文件夹无法读取，其中的文件没有加入列表。").arg(result.unreadableFolders));
    if (!result.withoutText.isEmpty())
        said.append(tr("文件夹中没有.txt文件：\n%1").arg(folders(result.withoutText)));
    if (!said.isEmpty()) {
        const bool failed = !result.unreadable.isEmpty() || result.unreadableFolders > 0;
        showMessage(this, failed ? QMessageBox::Warning : QMessageBox::Information, said.join(u"\n\n"_s));
    }
    startFolderRequest();
}

void MainWindow::appendFiles(const QStringList &paths)
{
    m_listActions->appendPaths(paths.size(), [paths](qsizetype i) {
        return QDir::toNativeSeparators(QFileInfo(paths.at(i)).absoluteFilePath());
    });
}

void MainWindow::appendArguments(const QStringList &paths)
{
    // A folder is read in the background, and what comes after it waits its turn.
    const bool folder
        = std::any_of(paths.cbegin(), paths.cend(), [](const QString &path) { return QFileInfo(path).isDir(); });
    if (!folder && !isAddingFolder()) {
        appendFiles(paths);
        return;
    }
    m_folderRequests.append(paths);
    startFolderRequest();
}

void MainWindow::appendFromLaunch(const QStringList &paths)
{
    if (!paths.isEmpty())
        appendArguments(paths);
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // A dialog open over the window stays the one to answer.
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        dialog->activateWindow();
    }
}

void MainWindow::openHomePage()
{
    ExternalLinks::openUrl(BuildSettings::HomePageAddress + u'/');
}

void MainWindow::openContactChat()
{
    ExternalLinks::openContactChat();
}

// A click is a left-button release over the label; the press was on it too,
// since the widget pressed on receives the release.
// From the keyboard (Tab reaches the links), Enter or Space does the same.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_ui->homePageLink && watched != m_ui->chatLink)
        return QWidget::eventFilter(watched, event);
    bool clicked = false;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // A focused link is underlined, as links are; it keeps its size and place.
        auto *label = static_cast<QWidget *>(watched);
        QFont font = label->font();
        font.setUnderline(event->type() == QEvent::FocusIn);
        label->setFont(font);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *label = static_cast<QWidget *>(watched);
        clicked = mouse->button() == Qt::LeftButton && label->rect().contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        clicked = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
    }
    if (!clicked)
        return QWidget::eventFilter(watched, event);
    if (watched == m_ui->homePageLink)
        openHomePage();
    else
        openContactChat();
    return true;
}

void MainWindow::mergeFiles()
{
    if (m_merge || m_check)
        return; // one at a time; the window takes no clicks meanwhile anyway
    // Every file the user has added, not only those in so far.
    m_listActions->completePendingAdds();
    const qsizetype inputs = m_files->rowCount();
    if (inputs < 2) {
        const QString text = inputs == 0 ? tr("没有需要合并的文件，请先选择！")
                                         : tr("需要合并的文件数量应大于1，请继续选择文件！");
        showMessage(this, QMessageBox::Warning, text);
        m_ui->addButton->setFocus();
        return;
    }
    checkBook(CheckDialog::Purpose::BeforeMerge);
}

void MainWindow::checkChapters()
{
    if (m_merge || m_check)
        return;
    m_listActions->completePendingAdds();
    checkBook(CheckDialog::Purpose::OnDemand);
}

MergeOptions MainWindow::mergeOptions() const
{
    MergeOptions options = m_listActions->mergeOptions()->options();
    options.chosenEncodings = m_files->chosenEncodings();
    if (m_listActions->mergeOptions()->insertHeadingsAction()->isChecked()) {
        // The names as shown: the user may have edited them for this purpose.
        for (const FileEntry &entry : m_files->entries())
            options.headings.append(mergeHeading(entry.name));
    }
    return options;
}

// Off the window's thread: reading thousands of files must not hold it.
void MainWindow::checkBook(CheckDialog::Purpose purpose)
{
    const MergeOptions options = mergeOptions();
    QList<BookCheckItem> items;
    items.reserve(m_files->rowCount());
    for (const FileEntry &entry : m_files->entries()) {
        items.append({entry.name, entry.location, entry.chosenEncoding, {}});
        if (entry.factsKnown() && entry.text.readable)
            items.back().known = entry.text;
    }
    m_check = new CheckWithProgress(this, std::move(items), {options.converts(), !options.headings.isEmpty()});
    connect(m_check, &CheckWithProgress::finished, this,
            [this, purpose](const BookCheckResult &result) { showFindings(result, purpose); });
    m_check->start();
}

// A clean book goes on to the save dialog as if nothing had been checked.
void MainWindow::showFindings(const BookCheckResult &result, CheckDialog::Purpose purpose)
{
    m_check->deleteLater();
    m_check = nullptr;
    if (result.cancelled)
        return;
    const bool merging = purpose == CheckDialog::Purpose::BeforeMerge;
    if (result.findings.isEmpty()) {
        if (merging)
            saveAndMerge();
        else
            showMessage(this, QMessageBox::Information, tr("检查完毕，没有发现问题。"));
        return;
    }
    QStringList names;
    for (const FileEntry &entry : m_files->entries())
        names.append(entry.name);
    CheckDialog dialog(result.findings, names, purpose, this);
    connect(&dialog, &CheckDialog::rowsChosen, m_ui->fileListView, &FileListView::selectRows);
    const int outcome = dialog.exec();
    if (outcome == CheckDialog::RemoveCopies) {
        m_listActions->removeRows(laterCopies(result.findings));
        // What is left is checked again: the copies may have hidden a gap.
        if (merging)
            mergeFiles();
        else
            checkChapters();
    } else if (outcome == QDialog::Accepted && merging) {
        saveAndMerge();
    }
}

void MainWindow::saveAndMerge()
{
    const QStringList inputs = m_files->locations();
    QFileDialog saveDialog(this);
    saveDialog.setObjectName(u"saveDialog"_s);
    saveDialog.setWindowTitle(tr("文件合并另存为"));
    saveDialog.setAcceptMode(QFileDialog::AcceptSave);
    saveDialog.setFileMode(QFileDialog::AnyFile);
    SaveFormats::offer(&saveDialog);
    saveDialog.setOption(QFileDialog::DontConfirmOverwrite); // an existing file is replaced without asking
    saveDialog.setSizeGripEnabled(true);
    AppSettings::restoreFolder(&saveDialog, u"save"_s);
    // A book's chapters usually share a folder named for the book.
    if (const QString proposed = proposedOutputName(inputs, u".txt"_s); !proposed.isEmpty())
        saveDialog.selectFile(proposed);
    if (saveDialog.exec() != QDialog::Accepted || saveDialog.selectedFiles().isEmpty())
        return;
    AppSettings::keepFolder(&saveDialog, u"save"_s);
    const QString output = SaveFormats::chosenPath(saveDialog);
    const OutputFormat format = outputFormatForPath(output);
    BookInfo book;
    if (format == OutputFormat::Epub && !askForBook(inputs, output, &book))
        return;

    MergeOptions options = mergeOptions();
    // A book's chapters are always titled by the shown names (headings are its titles).
    if (format == OutputFormat::Epub && options.headings.isEmpty()) {
        for (const FileEntry &entry : m_files->entries())
            options.headings.append(mergeHeading(entry.name));
    }
    options.format = format;
    options.book = book;
    m_merge = new MergeWithProgress(this, inputs, output, options);
    connect(m_merge, &MergeWithProgress::finished, this,
            [this, rules = options.removalRules](const MergeResult &result) { showMergeResult(result, rules); });
    m_merge->start();
}

void MainWindow::showMergeResult(const MergeResult &result, const RemovalRules &rules)
{
    m_merge->deleteLater();
    m_merge = nullptr;
    if (result.ok()) {
        QStringList notes { UserTexts::mergeNote(result),
                            UserTexts::removedLines(rules, result.removedLines, UserTexts::Interface::Window) };
        notes.removeAll(QString());
        showMessage(this, QMessageBox::Information,
                    notes.isEmpty() ? tr("恭喜，文件合并成功！")
                                    : tr("恭喜，文件合并成功！") + u"\n\n"_s + notes.join(u"\n"_s));
    } else if (result.status == MergeResult::Failed) {
        showMessage(this, QMessageBox::Warning, UserTexts::mergeFailure(result, UserTexts::Interface::Window));
    }
}

bool MainWindow::askForBook(const QStringList &inputs, const QString &output, BookInfo *book)
{
    BookInfoDialog dialog(BookDefaults::forInputs(inputs, output, AppSettings::bookAuthor()),
                          commonFolder(inputs), this);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *book = dialog.bookInfo();
    AppSettings::keepBookAuthor(book->author);
    return true;
}

void MainWindow::editRemovalRules()
{
    m_listActions->completePendingAdds(); // the preview reads every file added
    QStringList names;
    for (const FileEntry &entry : m_files->entries())
        names.append(entry.name);
    MergeOptionsMenu *options = m_listActions->mergeOptions();
    RemovalRulesDialog dialog(
        options->removalRulesText(), m_files->locations(), names, m_files->chosenEncodings(), this);
    if (dialog.exec() == QDialog::Accepted)
        options->setRemovalRules(dialog.rules(), true);
}

void MainWindow::appendDroppedUrls(const QList<QUrl> &urls)
{
    m_listActions->appendPaths(urls.size(), [urls](qsizetype i) { return droppedTextFile(urls.at(i)); });
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    appendDroppedUrls(event->mimeData()->urls());
    event->acceptProposedAction();
}
