// The merge engine: with every option off the output is the concatenation;
// with conversion, success means valid UTF-8; line breaks and headings only
// add bytes, never lose any of the inputs'.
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

    MergeOptions options;
    options.convertToUtf8 = flags & 1;
    options.addLineBreaks = flags & 2;
    if (flags & 4)
        options.headings = headings;

    QBuffer output;
    output.open(QIODevice::WriteOnly);
    const MergeResult result = mergeFiles(inputs, &output, {}, options);
    const QByteArray out = output.data();

    if (!options.convertToUtf8 && !options.addLineBreaks && options.headings.isEmpty()) {
        FUZZ_CHECK(result.ok());
        FUZZ_CHECK(out == parts.join());
    }
    if (options.convertToUtf8 && result.ok())
        FUZZ_CHECK(isValidUtf8(out));
    if (!options.convertToUtf8 && result.ok()) {
        qsizetype from = 0;
        for (const QByteArray &part : parts)
            FUZZ_CHECK(keepsInOrder(out, part, &from));
    }
    return 0;
}
