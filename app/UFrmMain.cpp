#include "app/UFrmMain.h"
#include "ui_UFrmMain.h"

#include "app/MergeWithProgress.h"
#include "filelist/FileListModel.h"
#include "filelist/PathRules.h"
#include "util/JpegImage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QMimeData>

using namespace Qt::StringLiterals;

// Every message of the program: caption "提示" and one OK button.
static void ShowMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text)
{
    QMessageBox box(icon, u"提示"_s, text, QMessageBox::Ok, parent);
    box.exec();
}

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

    connect(ui->BtnAdd, &QPushButton::clicked, this, &TFrmMain::BtnAddClick);
    connect(ui->BtnMerge, &QPushButton::clicked, this, &TFrmMain::BtnMergeClick);

    FormCreate();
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
    if (openDlg->exec() != QDialog::Accepted)
        return;
    QStringList paths = openDlg->selectedFiles();
    for (QString &path : paths)
        path = QDir::toNativeSeparators(path);
    m_files->appendPaths(paths);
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

    const MergeResult result = MergeWithProgress(this, inputs, saveDlg.selectedFiles().constFirst());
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
