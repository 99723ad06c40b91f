/*
 * Walks a fixed table of object names, looks each widget up below the given window, and sets its
 * accessible name and description in the translation current at that moment. Translators therefore
 * have to be installed, and the widgets created and named, before the call. Nothing is kept up to
 * date afterwards: a later change of a label's text or of the language needs another call.
 */
#include "AccessibleNames.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>

void setAccessibleNames(QWidget *window)
{
    struct Texts
    {
        const char *objectName;
        const char *name;
        const char *description;
    };
    static constexpr Texts texts[] = {
        { "fileListView", QT_TRANSLATE_NOOP("AccessibleNames", "文件列表"),
            QT_TRANSLATE_NOOP("AccessibleNames",
                "要合并的文件，按合并顺序排列。Delete 删除选中的文件，Ctrl+上/下 移动它，"
                "Ctrl+Home/End 移到顶部/底部，菜单键打开更多操作。") },
        { "bannerLabel", QT_TRANSLATE_NOOP("AccessibleNames", "横幅"),
            QT_TRANSLATE_NOOP("AccessibleNames", "QoravinTXT合并器的横幅图片") },
        { "chatIcon", QT_TRANSLATE_NOOP("AccessibleNames", "QQ 图标"), nullptr },
        { "homePageIcon", QT_TRANSLATE_NOOP("AccessibleNames", "主页图标"), nullptr },
        { "chatLink", QT_TRANSLATE_NOOP("AccessibleNames", "QQ 联系"),
            QT_TRANSLATE_NOOP("AccessibleNames", "打开与作者的 QQ 交谈") },
        { "homePageLink", QT_TRANSLATE_NOOP("AccessibleNames", "作者主页"),
            QT_TRANSLATE_NOOP("AccessibleNames", "在浏览器中打开作者的主页") },
    };
    for (const Texts &t : texts) {
        // A name that matches no widget gives null, and that entry is skipped.
        if (auto *w = window->findChild<QWidget *>(QString::fromLatin1(t.objectName))) {
            // A control that shows text is spoken with that text too, so what
            // is heard matches what is seen (the links show the number and the address).
            const auto *label = qobject_cast<QLabel *>(w);
            const QString shown = label ? label->text() : QString();
            const QString name = QCoreApplication::translate("AccessibleNames", t.name);
            // A label showing a picture has an empty text(), so it gets the bare name; a label
            // showing "abc" under "主页图标" would be named "主页图标 abc".
            w->setAccessibleName(shown.isEmpty() ? name : name + u' ' + shown);
            w->setAccessibleDescription(
                t.description ? QCoreApplication::translate("AccessibleNames", t.description) : QString());
        }
    }
}
