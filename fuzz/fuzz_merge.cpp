// The merge engine: with every option off the output is the concatenation;
// with conversion to UTF-8, success means valid UTF-8 (after one byte-order
// mark, if asked for), and with a line break style every break is of it; line
// breaks and headings only add bytes, never lose any of the inputs'.
#include "FuzzSupport.h"
#include "MergeEngine.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Whether every byte of part appears in whole, in order, from *from on.
bool keepsInOrder(const QByteArray &whole, const QByteArray &part, qsizetype *from)
{
    for (const char c : part) {
        while (*from < whole.size() && whole.at(*from) != c)
            ++*from;
        if (*from == whole.size())
            return false;
        ++*from;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    FuzzInput in(data, size);
    const unsigned flags = in.byte();
    const int count = 1 + int(in.byte() % 4);
    QList<QByteArray> parts;
    for (int i = 0; i + 1 < count; ++i)
        parts.append(in.take(in.byte()).toByteArray());
    parts.append(in.rest().toByteArray());

    QStringList inputs;
    QStringList headings;
    for (int i = 0; i < parts.size(); ++i) {
        const QString path = folder.filePath(QString::number(i) + u".txt");
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(parts.at(i)) != parts.at(i).size())
            std::abort();
        inputs.append(path);
        headings.append(u"第" + QString::number(i + 1) + u"章");
    }

    // Bit 0 converts, to the encoding bits 3-4 choose; bits 5-6 choose the line breaks.
    constexpr OutputEncoding encodings[] = {OutputEncoding::Utf8, OutputEncoding::Utf8Bom, OutputEncoding::Gb18030,
                                            OutputEncoding::Big5};
    constexpr OutputLineBreaks lineBreaks[] = {OutputLineBreaks::Keep, OutputLineBreaks::CrLf, OutputLineBreaks::Lf,
                                               OutputLineBreaks::Keep};
    MergeOptions options;
    if (flags & 1)
        options.encoding = encodings[(flags >> 3) & 3];
    options.lineBreaks = lineBreaks[(flags >> 5) & 3];
    options.addLineBreaks = flags & 2;
    if (flags & 4)
        options.headings = headings;

    QBuffer output;
    output.open(QIODevice::WriteOnly);
    const MergeResult result = mergeFiles(inputs, &output, {}, options);
    const QByteArray out = output.data();

    if (!options.converts() && !options.addLineBreaks && options.headings.isEmpty()) {
        FUZZ_CHECK(result.ok());
        FUZZ_CHECK(out == parts.join());
    }
    if (options.converts() && result.ok()) {
        QByteArrayView text = out;
        if (options.encoding == OutputEncoding::Utf8Bom) {
            FUZZ_CHECK(text.startsWith("\xEF\xBB\xBF"));
            text = text.sliced(3);
        }
        if (options.encoding != OutputEncoding::Gb18030 && options.encoding != OutputEncoding::Big5)
            FUZZ_CHECK(isValidUtf8(text));
        // No encoding here has CR or LF inside a character.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (options.lineBreaks == OutputLineBreaks::Lf)
                FUZZ_CHECK(text[i] != '\r');
            if (options.lineBreaks == OutputLineBreaks::CrLf && text[i] == '\r')
                FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '\n');
            if (options.lineBreaks == OutputLineBreaks::CrLf && text[i] == '\n')
                FUZZ_CHECK(i > 0 && text[i - 1] == '\r');
        }
    }
    if (!options.converts() && result.ok()) {
        qsizetype from = 0;
        for (const QByteArray &part : parts)
            FUZZ_CHECK(keepsInOrder(out, part, &from));
    }
    return 0;
}
