#include "app/UFrmMain.h"
#include "ui_UFrmMain.h"

#include "app/AccessibleNames.h"
#include "app/ListActions.h"
#include "app/MergeWithProgress.h"
#include "filelist/FileListModel.h"
#include "filelist/PathRules.h"
#include "util/BuildSettings.h"
#include "util/JpegImage.h"
#include "util/UUtils.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

// Selects the row and makes it current, so the keyboard carries on from it;
// a row past the end selects nothing.
void selectRow(QTreeView *list, int row)
{
    QItemSelectionModel *selection = list->selectionModel();
    if (row < 0 || row >= list->model()->rowCount())
        selection->clear();
    else
        selection->setCurrentIndex(list->model()->index(row, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Every message of the program: caption "提示" and one OK button.
void ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, u"提示"_s, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

// Outside any namespace: the macro declares a global function.
static void initResources()
{
    // The pictures live in a static library; make sure the linker keeps them.
    Q_INIT_RESOURCE(app);
}

TFrmMain::TFrmMain(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TFrmMain>())
    , m_files(new FileListModel(this))
    , openDlg(new QFileDialog(this))
{
    initResources();
    ui->setupUi(this);
    // Fixed single border: minimise and close only, no maximise, no resizing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(600, 397);
    move(380, 197);
    openDlg->setObjectName(u"openDlg"_s);
    loadPictures();
    fitTextToWidth(ui->StaticText1);

    ui->TxtHome->setText(BuildSettings::HomePageAddress.toString());
    ui->TxtQQ->setText(BuildSettings::ContactNumber.toString());
    fitTextToWidth(ui->TxtHome);
    fitTextToWidth(ui->TxtQQ);
    // Labels have no click signal; the window watches the two that act as links.
    ui->TxtHome->installEventFilter(this);
    ui->TxtQQ->installEventFilter(this);

    connect(ui->BtnAdd, &QPushButton::clicked, this, &TFrmMain::BtnAddClick);
    connect(ui->BtnDelete, &QPushButton::clicked, this, &TFrmMain::BtnDeleteClick);
    connect(ui->BtnClear, &QPushButton::clicked, this, &TFrmMain::BtnClearClick);
    connect(ui->BtnUp, &QPushButton::clicked, this, &TFrmMain::BtnUpClick);
    connect(ui->BtnDown, &QPushButton::clicked, this, &TFrmMain::BtnDownClick);
    connect(ui->BtnMerge, &QPushButton::clicked, this, &TFrmMain::BtnMergeClick);

    FormCreate();

    // The list's shortcuts and context menu act as its buttons do.
    auto *listActions = new ListActions(ui->LvFiles, m_files);
    connect(listActions->remove, &QAction::triggered, this, &TFrmMain::BtnDeleteClick);
    connect(listActions->clear, &QAction::triggered, this, &TFrmMain::BtnClearClick);
    connect(listActions->up, &QAction::triggered, this, &TFrmMain::BtnUpClick);
    connect(listActions->down, &QAction::triggered, this, &TFrmMain::BtnDownClick);

    ActConvertToUtf8 = new QAction(u"统一转换为UTF-8"_s, this);
    ActConvertToUtf8->setObjectName(u"ActConvertToUtf8"_s);
    ActAddLineBreaks = new QAction(u"文件之间补充换行"_s, this);
    ActAddLineBreaks->setObjectName(u"ActAddLineBreaks"_s);
    listActions->menu()->addSeparator();
    for (QAction *option : {ActConvertToUtf8, ActAddLineBreaks}) {
        option->setCheckable(true);
        listActions->menu()->addAction(option);
    }
    SetAccessibleNames(this);
}

TFrmMain::~TFrmMain() = default;

// The design face is narrow; a substitute can be wider, and the welcome text
// must not run under the banner or be cut.
void TFrmMain::fitTextToWidth(QLabel *label)
{
    QFont font = label->font();
    int pixelSize = QFontInfo(font).pixelSize();
    while (pixelSize > 8 && QFontMetrics(font).horizontalAdvance(label->text()) > label->width()) {
        font.setPixelSize(--pixelSize);
    }
    label->setFont(font);
}

void TFrmMain::loadPictures()
{
    ImageList1 = {QIcon(u":/resources/file-16.png"_s), QIcon(u":/resources/file-16-alt.png"_s)};
    m_files->setImages(ImageList1);

    // The banner goes through libjpeg; a damaged picture leaves the header plain.
    QFile banner(u":/resources/banner.jpg"_s);
    if (banner.open(QIODevice::ReadOnly)) {
        const QImage image = DecodeJpeg(banner.readAll());
        if (!image.isNull())
            ui->Image1->setPixmap(QPixmap::fromImage(image));
    }
}

void TFrmMain::FormCreate()
{
    setAcceptDrops(true);

    // The list's columns come from the model, whatever the form held at design time.
    m_files->clear();
    QTreeView *list = ui->LvFiles;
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

void TFrmMain::BtnAddClick()
{
    openDlg->setWindowTitle(u"请选择需要合并的文本文件"_s);
    openDlg->setAcceptMode(QFileDialog::AcceptOpen);
    openDlg->setFileMode(QFileDialog::ExistingFiles);
    openDlg->setDefaultSuffix(u"txt"_s);
    openDlg->setNameFilter(u"文本文档(*.txt)"_s);
    openDlg->setOption(QFileDialog::ReadOnly, false);
    openDlg->setSizeGripEnabled(true);
    // Take the files as the dialog lists them at acceptance: asked afterwards,
    // it may have re-sorted its view in the meantime and changed their order.
    QStringList chosen;
    const auto taken = connect(openDlg, &QFileDialog::filesSelected, this,
                               [&chosen](const QStringList &files) { chosen = files; });
    const int result = openDlg->exec();
    disconnect(taken);
    if (result != QDialog::Accepted)
        return;
    AppendFiles(chosen);
}

void TFrmMain::AppendFiles(const QStringList &paths)
{
    QStringList absolute;
    absolute.reserve(paths.size());
    for (const QString &path : paths)
        absolute.append(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    m_files->appendPaths(absolute);
}

void TFrmMain::BtnDeleteClick()
{
    QTreeView *list = ui->LvFiles;
    const QModelIndex item = ui->LvFiles->selectedEntry();
    if (!item.isValid())
        return;
    const int i = item.row();
    const int n = m_files->rowCount();
    // The row that follows takes the selection; after the last row, the one before it.
    int next;
    if (i == 0 && n >= 2)
        next = 1;
    else if (i == n - 1 && n > 1)
        next = i - 1;
    else
        next = i + 1;
    selectRow(list, next);
    m_files->removeRows(i, 1);
    list->setFocus();
}

void TFrmMain::BtnClearClick()
{
    m_files->clear();
}

void TFrmMain::BtnUpClick()
{
    MoveListItem(ui->LvFiles, ui->LvFiles->selectedEntry(), true, true);
}

void TFrmMain::BtnDownClick()
{
    MoveListItem(ui->LvFiles, ui->LvFiles->selectedEntry(), false, true);
}

void MoveListItem(QTreeView *List, const QModelIndex &Item, bool Up, bool Focus)
{
    MoveListItemTo(List, Item, Item.isValid() ? Item.row() + (Up ? -1 : 1) : -1, Focus);
}

void MoveListItemTo(QTreeView *List, const QModelIndex &Item, int Row, bool Focus)
{
    List->setFocus();
    QAbstractItemModel *model = List->model();
    if (!Item.isValid() || Item.model() != model)
        return;
    const int row = Item.row();
    if (Row < 0 || Row >= model->rowCount() || Row == row)
        return;

    // One move in the model: the view shifts the rows it shows instead of
    // rebuilding the list, and the moved row keeps every field (an edited name too).
    const bool moved = model->moveRows(QModelIndex(), row, 1, QModelIndex(), Row < row ? Row : Row + 1);
    selectRow(List, moved ? Row : row);
    if (Focus)
        List->setFocus();
    List->scrollTo(model->index(moved ? Row : row, 0), QAbstractItemView::EnsureVisible);
}

void TFrmMain::TxtHomeClick()
{
    TUtils::ShellOpen(BuildSettings::HomePageAddress + u'/');
}

void TFrmMain::TxtQQClick()
{
    TUtils::OpenContactChat();
}

// A click is a left-button release over the label; the press was on it too,
// since the widget pressed on receives the release.
// From the keyboard (Tab reaches the links), Enter or Space does the same.
bool TFrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->TxtHome && watched != ui->TxtQQ)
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
    if (watched == ui->TxtHome)
        TxtHomeClick();
    else
        TxtQQClick();
    return true;
}

void TFrmMain::BtnMergeClick()
{
    const QStringList inputs = m_files->locations();
    if (inputs.size() < 2) {
        const QString text = inputs.isEmpty() ? u"没有需要合并的文件，请先选择！"_s
                                              : u"需要合并的文件数量应大于1，请继续选择文件！"_s;
        ShowMessage(this, QMessageBox::Warning, text);
        ui->BtnAdd->setFocus();
        return;
    }

    QFileDialog saveDlg(this);
    saveDlg.setObjectName(u"saveDlg"_s);
    saveDlg.setWindowTitle(u"文件合并另存为"_s);
    saveDlg.setAcceptMode(QFileDialog::AcceptSave);
    saveDlg.setFileMode(QFileDialog::AnyFile);
    saveDlg.setDefaultSuffix(u"txt"_s);
    saveDlg.setNameFilter(u"文本文档(*.txt)"_s);
    saveDlg.setOption(QFileDialog::DontConfirmOverwrite); // an existing file is replaced without asking
    saveDlg.setSizeGripEnabled(true);
    if (saveDlg.exec() != QDialog::Accepted || saveDlg.selectedFiles().isEmpty())
        return;

    MergeOptions options;
    options.convertToUtf8 = ActConvertToUtf8->isChecked();
    options.addLineBreaks = ActAddLineBreaks->isChecked();
    const MergeResult result = MergeWithProgress(this, inputs, saveDlg.selectedFiles().constFirst(), options);
    if (result.ok())
        ShowMessage(this, QMessageBox::Information, u"恭喜，文件合并成功！"_s);
    else if (result.status == MergeResult::Failed)
        ShowMessage(this, QMessageBox::Warning, MergeFailureText(result));
}

void TFrmMain::WMDropFiles(const QList<QUrl> &urls)
{
    m_files->appendPaths(DroppedTextFiles(urls));
}

void TFrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (std::any_of(urls.cbegin(), urls.cend(), [](const QUrl &url) { return url.isLocalFile(); }))
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent *event)
{
    WMDropFiles(event->mimeData()->urls());
    event->acceptProposedAction();
}
