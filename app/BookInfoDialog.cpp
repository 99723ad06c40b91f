/*
 * Shows a proposed title, author and cover for editing and hands the result back through
 * bookInfo(). The widgets themselves hold the edited state: the cover's path lives in the
 * read-only m_cover field, which setCover() fills together with the preview. Each change of the
 * title runs updateAcceptable(), which decides whether OK can be pressed. The caller reads
 * bookInfo() once the dialog has been accepted.
 */
#include "BookInfoDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A cover's shape (about 3:4) at a size that leaves the fields room.
constexpr QSize PreviewSize(72, 96);

} // namespace

BookInfoDialog::BookInfoDialog(const BookInfo &proposed, const QString &coverFolder, QWidget *parent)
    : QDialog(parent)
    , m_proposed(proposed)
    , m_coverFolder(coverFolder)
{
    setObjectName(u"bookInfoDialog"_s);
    setWindowTitle(tr("电子书信息"));
    // First, because everything below uses the widgets it creates.
    createFields();
    m_title->setText(proposed.title);
    m_author->setText(proposed.author);
    setCover(proposed.coverPath);
    // Called outright as well: setting an empty title on an empty field emits no textChanged, and
    // OK would stay enabled.
    updateAcceptable();
    // Selected and focused, so that typing replaces the proposed title.
    m_title->selectAll();
    m_title->setFocus();
}

void BookInfoDialog::createFields()
{
    m_title = new QLineEdit(this);
    m_title->setObjectName(u"titleEdit"_s);
    m_author = new QLineEdit(this);
    m_author->setObjectName(u"authorEdit"_s);
    m_author->setPlaceholderText(tr("（可不填）"));
    // Chosen, not typed: what stands there is a file that was there.
    m_cover = new QLineEdit(this);
    m_cover->setObjectName(u"coverEdit"_s);
    m_cover->setReadOnly(true);
    m_cover->setPlaceholderText(tr("（无封面）"));
    auto *choose = new QPushButton(tr("选择…"), this);
    choose->setObjectName(u"chooseCoverButton"_s);
    // Push buttons in a dialog are auto-default; without this, Enter in a text field could press
    // this button instead of OK.
    choose->setAutoDefault(false);
    auto *clear = new QPushButton(tr("不用封面"), this);
    clear->setObjectName(u"clearCoverButton"_s);
    clear->setAutoDefault(false);
    m_preview = new QLabel(this);
    m_preview->setObjectName(u"coverPreview"_s);
    m_preview->setFixedSize(PreviewSize);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    auto *coverRow = new QHBoxLayout;
    coverRow->addWidget(m_cover, 1);
    coverRow->addWidget(choose);
    coverRow->addWidget(clear);
    auto *form = new QFormLayout;
    form->addRow(tr("书名："), m_title);
    form->addRow(tr("作者："), m_author);
    form->addRow(tr("封面："), coverRow);
    form->addRow(QString(), m_preview);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(u"buttons"_s);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_buttons);
    setMinimumWidth(420);

    // Connected only now that m_buttons exists, as updateAcceptable() reaches for its OK button.
    connect(m_title, &QLineEdit::textChanged, this, &BookInfoDialog::updateAcceptable);
    connect(choose, &QPushButton::clicked, this, &BookInfoDialog::chooseCover);
    connect(clear, &QPushButton::clicked, this, &BookInfoDialog::clearCover);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

BookInfo BookInfoDialog::bookInfo() const
{
    // Starts from the proposal, so whatever else it carries passes through unchanged.
    BookInfo book = m_proposed;
    book.title = m_title->text().trimmed();
    book.author = m_author->text().trimmed();
    // Undoes the native separators that setCover() put in for display.
    book.coverPath = m_cover->text().isEmpty() ? QString() : QDir::fromNativeSeparators(m_cover->text());
    return book;
}

void BookInfoDialog::chooseCover()
{
    QFileDialog dialog(this);
    dialog.setObjectName(u"coverDialog"_s);
    dialog.setWindowTitle(tr("选择封面图片"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("图片(*.jpg *.jpeg *.png *.gif)"));
    const QString current = bookInfo().coverPath;
    // Starts beside the current cover, if there is one, so that a neighbouring picture is close at
    // hand.
    dialog.setDirectory(current.isEmpty() ? m_coverFolder : QFileInfo(current).absolutePath());
    // Cancelling leaves the cover as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        setCover(dialog.selectedFiles().constFirst());
}

void BookInfoDialog::clearCover()
{
    setCover({});
}

// The one place that changes the cover, so path, tooltip and preview stay in step. A picture that
// can't be read still keeps its path; only the preview is missing.
void BookInfoDialog::setCover(const QString &path)
{
    m_cover->setText(QDir::toNativeSeparators(path));
    m_cover->end(false); // the file's name, where a long path is cut
    m_cover->setToolTip(m_cover->text());
    QImage image;
    if (!path.isEmpty()) {
        // Decoded at the preview's size only: a large picture costs no more.
        QImageReader reader(path);
        // A reader that can't tell the size gives an invalid one; the image then stays null and
        // the text below takes its place.
        if (const QSize size = reader.size(); size.isValid()) {
            // Fits the picture inside 72 x 96 without distorting it: 600 x 800 becomes 72 x 96,
            // 1000 x 1000 becomes 72 x 72.
            reader.setScaledSize(size.scaled(PreviewSize, Qt::KeepAspectRatio));
            image = reader.read();
        }
    }
    if (image.isNull()) {
        m_preview->setPixmap({});
        // Tells having no cover apart from having one that can't be shown.
        m_preview->setText(path.isEmpty() ? tr("无封面") : tr("无预览"));
    } else {
        m_preview->setPixmap(QPixmap::fromImage(image));
    }
}

// Trims as bookInfo() does, so a title of spaces alone counts as empty.
void BookInfoDialog::updateAcceptable()
{
    // A book needs a name; readers list it by that.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_title->text().trimmed().isEmpty());
}
