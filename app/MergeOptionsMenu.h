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
// chineseConversionKey()), three checkable entries ("整理段落" among them)
// and "净化规则…", which asks for the rules (editRemovalRules); all off at
// start. The menu always shows what the merge will do, as
// MergeOptions::normalized() says: a line break style, a conversion, tidying
// or rules in use take "不转换" to UTF-8, and "不转换" chosen takes them back
// to "保持原样", "不转换", unchecked and rules not in use (kept for later).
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
    QAction *tidyParagraphsAction() const { return m_tidyParagraphs; }
    // Checked while rules are in use; triggering it asks for the rules.
    QAction *removalRulesAction() const { return m_removalRules; }

    // The rules as written, one a line, and whether the merge uses them:
    // an empty list is never in use.
    QString removalRulesText() const { return m_rulesText; }
    bool removalRulesInUse() const { return m_rulesInUse; }
    void setRemovalRules(const QString &text, bool inUse);

    // The options as chosen; what depends on the list (headings, chosen
    // encodings) is the window's to add.
    MergeOptions options() const;

signals:
    // "净化规则…" was triggered: the window opens the editor.
    void editRemovalRules();
    void removalRulesChanged(const QString &text, bool inUse);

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
    QAction *m_tidyParagraphs = nullptr;
    QAction *m_removalRules = nullptr;
    QString m_rulesText;
    bool m_rulesInUse = false;
    bool m_showing = false;
};
