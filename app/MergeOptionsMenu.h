#pragma once

#include "MergeOptions.h"

#include <QObject>

#include <tuple>

class QAction;
class QActionGroup;
class QMenu;

// The merge options at the end of the list's context menu: the output's
// encoding, its line breaks and "简繁转换" as radio items in three submenus
// (each action's data() its key: outputEncodingKey(), outputLineBreaksKey(),
// chineseConversionKey()), and two checkable entries; all off at start. The
// menu always shows what the merge will do, as MergeOptions::normalized()
// says: a line break style or a conversion takes "不转换" to UTF-8, and
// "不转换" chosen takes them back to "保持原样" and "不转换".
class MergeOptionsMenu : public QObject
{
    Q_OBJECT

public:
    // Adds the options to the end of menu.
    MergeOptionsMenu(QMenu *menu, QObject *parent);

    QActionGroup *outputEncodingChoices() const { return m_outputEncodings; }
    QActionGroup *lineBreakChoices() const { return m_lineBreakChoices; }
    QActionGroup *chineseChoices() const { return m_chineseChoices; }
    QAction *addLineBreaksAction() const { return m_addLineBreaks; }
    QAction *insertHeadingsAction() const { return m_insertHeadings; }

    // The options as chosen; what depends on the list (headings, chosen
    // encodings) is the window's to add.
    MergeOptions options() const;

private:
    void createActions(QMenu *menu);
    void createMenu(QMenu *menu);
    QAction *makeOption(const QString &name, const QString &text);
    // A submenu of radio items, the first checked: (object name, text, key) each.
    QActionGroup *makeChoices(QMenu *menu, const QList<std::tuple<QString, QString, QString>> &choices);
    void chosen(QActionGroup *group, QAction *choice);
    void show(const MergeOptions &options);

    QMenu *m_outputEncodingMenu = nullptr;
    QActionGroup *m_outputEncodings = nullptr;
    QMenu *m_lineBreaksMenu = nullptr;
    QActionGroup *m_lineBreakChoices = nullptr;
    QMenu *m_chineseMenu = nullptr;
    QActionGroup *m_chineseChoices = nullptr;
    QAction *m_addLineBreaks = nullptr;
    QAction *m_insertHeadings = nullptr;
    bool m_showing = false;
};
