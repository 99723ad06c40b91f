#pragma once

#include "ChineseConverter.h"
#include "OutputEncoder.h"

#include <QString>
#include <QStringView>

#include <optional>

// The names the command line and the kept settings use for the merge's
// options, one table each (OptionKeys.cpp): "unchanged", "utf-8",
// "utf-8-bom", "gb18030", "big5"; "keep", "crlf", "lf" (these read in any
// case); "none", "to-simplified", "to-traditional", "to-taiwan". nullopt for
// any other.
QString outputEncodingKey(OutputEncoding encoding);
std::optional<OutputEncoding> outputEncodingForKey(QStringView key);
QString outputLineBreaksKey(OutputLineBreaks lineBreaks);
std::optional<OutputLineBreaks> outputLineBreaksForKey(QStringView key);
QString chineseConversionKey(ChineseConversion conversion);
std::optional<ChineseConversion> chineseConversionForKey(QStringView key);
