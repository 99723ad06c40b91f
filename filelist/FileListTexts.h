#pragma once

#include "EncodingDetection.h"
#include "FileFacts.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

// The list's own words: how a row shows its file's encoding, size and state.
// The facts come from fileio/ and text/, which say nothing to the user.
class FileListTexts
{
    Q_DECLARE_TR_FUNCTIONS(FileListTexts)

public:
    // As the user sees it: "GB18030/GBK", "UTF-8（带BOM）", "无法识别".
    static QString encodingName(TextEncoding encoding);
    // "编码：GB18030/GBK", with "（手动指定）" or as a guess where it is one.
    static QString encodingLine(const TextProperties &properties, TextEncoding chosen = TextEncoding::Unknown);
    // A row's tooltip: encoding, line breaks, whether the file ends with one.
    // chosen: the encoding a person set for it, or Unknown.
    static QString toolTip(const TextProperties &properties, TextEncoding chosen = TextEncoding::Unknown);
    static QString pendingToolTip();
    // Added to the tooltip of a file listed more than once.
    static QString timesListedNote(int times);

    // The size column: "1,024 KB", why there is no size ("设备，不能合并",
    // "无法读取"), or "读取中" while the facts are being read.
    static QString sizeText(qint64 size, SizeProblem problem, const QLocale &locale = QLocale());
    static QString pendingSizeText();
    // Why it cannot be merged where that is what it is, else unmeasurableSizeText().
    static QString sizeProblemText(SizeProblem problem);
    static QString unmeasurableSizeText();
};
