/*
 * Builds one exclusive group of checkable actions, each carrying its TextEncoding as an int in its
 * data. Just before the menu opens, the check mark is set from the selected row's chosen encoding.
 * A pick takes the value back out of the action and hands it to the model for whichever row is
 * selected then.
 */
#include "EncodingMenu.h"

#include "Encodings.h"
#include "FileListModel.h"
#include "FileListView.h"

#include <QAction>
#include <QActionGroup>

using namespace Qt::StringLiterals;

// "自动检测", then each encoding a file can be read as.
EncodingMenu::EncodingMenu(FileListView *list, FileListModel *files, QWidget *parent)
    : QMenu(tr("编码"), parent)
    , m_list(list)
    , m_files(files)
    , m_encodings(new QActionGroup(this))
{
    setObjectName(u"encodingMenu"_s);
    m_encodings->setExclusive(true);
    const auto add = [this](const QString &text, TextEncoding encoding) {
        QAction *choice = addAction(text);
        choice->setCheckable(true);
        choice->setData(int(encoding));
        m_encodings->addAction(choice);
    };
    add(tr("自动检测"), TextEncoding::Unknown);
    addSeparator();
    for (const TextEncoding encoding : encodingsOfferedByHand())
        add(encodingName(encoding), encoding);
    connect(this, &QMenu::aboutToShow, this, &EncodingMenu::showSelectedEncoding);
    connect(m_encodings, &QActionGroup::triggered, this, &EncodingMenu::chooseEncoding);
}

void EncodingMenu::showSelectedEncoding()
{
    const int row = m_list->selectedRow();
    const int chosen = row >= 0 ? int(m_files->entry(row).chosenEncoding) : 0;
    // setChecked() does not emit triggered, so syncing the marks never writes an encoding back to
    // the model.
    for (QAction *choice : m_encodings->actions())
        choice->setChecked(choice->data().toInt() == chosen);
}

void EncodingMenu::chooseEncoding(QAction *choice)
{
    const int row = m_list->selectedRow();
    if (row >= 0)
        m_files->setChosenEncoding(row, TextEncoding(choice->data().toInt()));
}
