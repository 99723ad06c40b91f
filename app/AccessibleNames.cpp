#include "app/AccessibleNames.h"

#include <QLabel>
#include <QWidget>

using namespace Qt::StringLiterals;

void setAccessibleNames(QWidget *window)
{
    struct Texts
    {
        QString objectName;
        QString name;
        QString description;
    };
    const Texts texts[] = {
        {u"fileListView"_s, u"文件列表"_s,
         u"要合并的文件，按合并顺序排列。Delete 删除选中的文件，Ctrl+上/下 移动它，"
         u"Ctrl+Home/End 移到顶部/底部，菜单键打开更多操作。"_s},
        {u"bannerLabel"_s, u"横幅"_s, u"QoravinTXT合并器的横幅图片"_s},
        {u"chatIcon"_s, u"QQ 图标"_s, {}},
        {u"homePageIcon"_s, u"主页图标"_s, {}},
        {u"chatLink"_s, u"QQ 联系"_s, u"打开与作者的 QQ 交谈"_s},
        {u"homePageLink"_s, u"作者主页"_s, u"在浏览器中打开作者的主页"_s},
    };
    for (const Texts &t : texts) {
        if (auto *w = window->findChild<QWidget *>(t.objectName)) {
            // A control that shows text is spoken with that text too, so what
            // is heard matches what is seen (the links show the number and the address).
            const auto *label = qobject_cast<QLabel *>(w);
            const QString shown = label ? label->text() : QString();
            w->setAccessibleName(shown.isEmpty() ? t.name : t.name + u' ' + shown);
            w->setAccessibleDescription(t.description);
        }
    }
}
