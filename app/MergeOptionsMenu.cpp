/*
 * Fills a menu with the merge options and keeps them consistent. A choice runs chosen(), or the
 * handler of its entry, which reads the whole menu with options(), has MergeOptions adjust the set
 * and writes it back with show(). While show() runs, m_showing keeps its own changes from starting
 * another round. The rules' text lives here beside its in-use flag, as a check mark can carry only
 * the flag.
 */
#include "MergeOptionsMenu.h"

#include "UserTexts.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Needs a checked action: makeChoices() checks the first one, and a click cannot uncheck it in an
// exclusive group.
QString checkedKey(const QActionGroup *group)
{
    return group->checkedAction()->data().toString();
}

// A key that no choice has leaves the group as it was.
void check(const QActionGroup *group, const QString &key)
{
    for (QAction *choice : group->actions()) {
        if (choice->data().toString() == key)
            choice->setChecked(true);
    }
}

} // namespace

MergeOptionsMenu::MergeOptionsMenu(QMenu *menu, QObject *parent)
    : QObject(parent)
{
    createActions(menu);
    createMenu(menu);
}

void MergeOptionsMenu::createActions(QMenu *menu)
{
    m_outputEncodingMenu = new QMenu(tr("输出编码"), menu);
    m_outputEncodingMenu->setObjectName(u"outputEncodingMenu"_s);
    QList<std::tuple<QString, QString, QString>> encodings;
    // Unchanged stands first because makeChoices() checks the first entry, which makes it the
    // choice at start.
    for (const auto &[name, encoding] : { std::pair { u"unchangedEncodingAction"_s, OutputEncoding::Unchanged },
             std::pair { u"utf8EncodingAction"_s, OutputEncoding::Utf8 },
             std::pair { u"utf8BomEncodingAction"_s, OutputEncoding::Utf8Bom },
             std::pair { u"gb18030EncodingAction"_s, OutputEncoding::Gb18030 },
             std::pair { u"big5EncodingAction"_s, OutputEncoding::Big5 } })
        encodings.append({ name, UserTexts::outputEncodingName(encoding), outputEncodingKey(encoding) });
    m_outputEncodings = makeChoices(m_outputEncodingMenu, encodings);

    m_lineBreaksMenu = new QMenu(tr("换行符"), menu);
    m_lineBreaksMenu->setObjectName(u"lineBreaksMenu"_s);
    m_lineBreakChoices = makeChoices(m_lineBreaksMenu,
        {
            { u"keepLineBreaksAction"_s, tr("保持原样"), outputLineBreaksKey(OutputLineBreaks::Keep) },
            { u"crLfLineBreaksAction"_s, tr("CRLF（Windows）"), outputLineBreaksKey(OutputLineBreaks::CrLf) },
            { u"lfLineBreaksAction"_s, tr("LF（Linux、macOS）"), outputLineBreaksKey(OutputLineBreaks::Lf) },
        });

    m_chineseMenu = new QMenu(tr("简繁转换"), menu);
    m_chineseMenu->setObjectName(u"chineseMenu"_s);
    m_chineseChoices = makeChoices(m_chineseMenu,
        {
            { u"noChineseConversionAction"_s, tr("不转换"), chineseConversionKey(ChineseConversion::None) },
            { u"toSimplifiedAction"_s, tr("转为简体中文"), chineseConversionKey(ChineseConversion::ToSimplified) },
            { u"toTraditionalAction"_s, tr("转为繁體中文"), chineseConversionKey(ChineseConversion::ToTraditional) },
            { u"toTaiwanAction"_s, tr("转为繁體中文（台湾用词）"), chineseConversionKey(ChineseConversion::ToTaiwan) },
        });

    m_addLineBreaks = makeOption(u"addLineBreaksAction"_s, tr("文件之间补充换行"));
    m_insertHeadings = makeOption(u"insertHeadingsAction"_s, tr("在每个文件前插入文件名"));
    m_tidyParagraphs = makeOption(u"tidyParagraphsAction"_s, tr("整理段落"));
    m_tidyParagraphs->setToolTip(tr("每段开头统一为两个全角空格，去掉行尾空白，连续的空行只留一行，章节标题不缩进"));
    // Only switching it on can clash with an unchanged encoding; switching it off leaves the
    // encoding alone.
    connect(m_tidyParagraphs, &QAction::toggled, this, [this](bool on) {
        if (on && !m_showing)
            show(options().normalized());
    });
    m_removalRules = makeOption(u"removalRulesAction"_s, tr("净化规则…"));
    m_removalRules->setToolTip(tr("合并时删除网站加在章节里的广告、提示等行"));
    // The check mark says whether rules are in use; a click asks for them.
    connect(m_removalRules, &QAction::triggered, this, [this] {
        // The click has already flipped the mark of this checkable action, so it is put back until
        // setRemovalRules() says otherwise.
        m_removalRules->setChecked(m_rulesInUse);
        emit editRemovalRules();
    });
}

void MergeOptionsMenu::setRemovalRules(const QString &text, bool inUse)
{
    m_rulesText = text;
    // Text without a rule is not in use even when inUse is true; the text is kept either way.
    m_rulesInUse = inUse && !RemovalRules::fromText(text).isEmpty();
    m_removalRules->setChecked(m_rulesInUse);
    // The encoding is adjusted before the signal below goes out. When show() itself calls this,
    // the flag is false and no second round starts.
    if (m_rulesInUse && !m_showing)
        show(options().normalized());
    emit removalRulesChanged(m_rulesText, m_rulesInUse);
}

void MergeOptionsMenu::createMenu(QMenu *menu)
{
    menu->addMenu(m_outputEncodingMenu);
    menu->addMenu(m_lineBreaksMenu);
    menu->addMenu(m_chineseMenu);
    menu->addActions({ m_addLineBreaks, m_insertHeadings, m_tidyParagraphs, m_removalRules });
}

QAction *MergeOptionsMenu::makeOption(const QString &name, const QString &text)
{
    auto *option = new QAction(text, this);
    option->setObjectName(name);
    option->setCheckable(true);
    return option;
}

QActionGroup *MergeOptionsMenu::makeChoices(QMenu *menu, const QList<std::tuple<QString, QString, QString>> &choices)
{
    auto *group = new QActionGroup(this);
    for (const auto &[name, text, key] : choices) {
        QAction *choice = menu->addAction(text);
        choice->setObjectName(name);
        choice->setData(key);
        choice->setCheckable(true);
        group->addAction(choice);
    }
    // Checked before the connections below exist: chosen() would otherwise call options() while
    // later groups and entries are still null.
    group->actions().constFirst()->setChecked(true);
    // On toggled rather than triggered, so that choices kept from an earlier
    // run are made consistent too.
    for (QAction *choice : group->actions()) {
        connect(choice, &QAction::toggled, this, [this, group, choice](bool on) {
            // A new choice toggles two actions, the old one off and the new one on; acting on the
            // second alone handles it once.
            if (on)
                chosen(group, choice);
        });
    }
    return group;
}

void MergeOptionsMenu::chosen(QActionGroup *group, QAction *choice)
{
    if (m_showing)
        return;
    // "不转换" chosen turns the other conversions off; after another choice the encoding gives way
    // instead. With CRLF chosen under "不转换", options() gives Unchanged and CrLf, normalized()
    // makes that UTF-8 and CrLf, and show() checks UTF-8, whose own call of chosen() returns at
    // m_showing.
    const bool noConversion
        = group == m_outputEncodings && choice->data().toString() == outputEncodingKey(OutputEncoding::Unchanged);
    show(noConversion ? options().withoutConversion() : options().normalized());
}

void MergeOptionsMenu::show(const MergeOptions &options)
{
    m_showing = true;
    check(m_outputEncodings, outputEncodingKey(options.encoding));
    check(m_lineBreakChoices, outputLineBreaksKey(options.lineBreaks));
    check(m_chineseChoices, chineseConversionKey(options.chinese));
    m_tidyParagraphs->setChecked(options.tidyParagraphs);
    // Options that come back without rules switch them off, with the text kept for later. An
    // invalid set does not count as that, so a faulty pattern leaves the flag alone.
    if (m_rulesInUse && options.removalRules.isEmpty() && options.removalRules.isValid())
        setRemovalRules(m_rulesText, false);
    m_showing = false;
}

MergeOptions MergeOptionsMenu::options() const
{
    MergeOptions options;
    options.encoding = outputEncodingForKey(checkedKey(m_outputEncodings)).value_or(OutputEncoding::Unchanged);
    options.lineBreaks = outputLineBreaksForKey(checkedKey(m_lineBreakChoices)).value_or(OutputLineBreaks::Keep);
    options.chinese = chineseConversionForKey(checkedKey(m_chineseChoices)).value_or(ChineseConversion::None);
    options.addLineBreaks = m_addLineBreaks->isChecked();
    options.tidyParagraphs = m_tidyParagraphs->isChecked();
    if (m_rulesInUse)
        options.removalRules = RemovalRules::fromText(m_rulesText);
    return options;
}
