/*
 * Makes one output for each given folder. plan checks the folders and fixes the output names
 * before anything is merged; makeAll then takes the books in turn, collects the files of each with
 * inputsOf and hands them to the caller's merge function. A folder that fails is noted and the
 * rest go on, while an interruption ends the series.
 */
#include "EachFolder.h"

#include "ConsoleOutput.h"
#include "FolderScan.h"
#include "UserTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void say(const QString &text)
{
    ConsoleOutput::write(stderr, text + u'\n');
}

} // namespace

// Returns an error text, or nothing when all folders pass. On an error books may hold the folders
// accepted so far, so it is to be used only after an empty return.
QString EachFolder::plan(const QStringList &folders, const QString &outputFolder, OutputFormat format,
                         QList<Book> *books)
{
    const QFileInfo out(outputFolder);
    if (!out.exists())
        return tr("输出文件夹不存在：%1").arg(native(outputFolder));
    if (!out.isDir())
        return tr("-o 须是一个文件夹（--each-folder 在其中为每个文件夹生成一个文件）：%1").arg(native(outputFolder));
    if (folders.isEmpty())
        return tr("没有给出文件夹，请在选项后给出要各自合并的文件夹。");
    const QString suffix = format == OutputFormat::Epub ? u".epub"_s : u".txt"_s;
    books->clear();
    for (const QString &folder : folders) {
        const QFileInfo info(folder);
        if (!info.isDir())
            return tr("不是文件夹：%1").arg(native(folder));
        Book book;
        book.folder = folder;
        // Made absolute and cleaned first, so that "books/" gives "books" and "." gives the
        // current folder's real name. A root folder has no last part and is refused below.
        book.name = QFileInfo(QDir::cleanPath(info.absoluteFilePath())).fileName();
        if (book.name.isEmpty())
            return tr("文件夹没有名字，无法为它命名输出文件：%1").arg(native(folder));
        book.outputPath = QDir(outputFolder).filePath(book.name + suffix);
        // Compared as Windows and most readers' cards compare names: without case.
        for (const Book &other : std::as_const(*books)) {
            // The folders a/Book and b/book would both write Book.txt on a file system that
            // ignores case, the second replacing the first. The same folder given twice is caught
            // here too.
            if (other.outputPath.compare(book.outputPath, Qt::CaseInsensitive) == 0)
                return tr("“%1”和“%2”会生成同名的文件 %3，请分开合并。")
                    .arg(native(other.folder), native(folder), book.name + suffix);
        }
        books->append(book);
    }
    return {};
}

EachFolder::Inputs EachFolder::inputsOf(const Book &book)
{
    Inputs inputs;
    const FolderScan scan = scanTextFiles(book.folder, true);
    if (!scan.readable) {
        inputs.problem = tr("无法读取文件夹：\n%1").arg(native(book.folder));
        return inputs;
    }
    if (scan.unreadableFolders > 0) {
        // A book without some of its volumes would look whole; better none.
        inputs.problem = tr("文件夹 %1 中有%2个子文件夹无法读取，没有生成。")
                             .arg(native(book.folder))
                             .arg(scan.unreadableFolders);
        return inputs;
    }
    // An output made into the folder by an earlier run is not a chapter.
    const QString output = QFileInfo(book.outputPath).absoluteFilePath();
    // Both paths are made absolute, as the output may have been given relative to the current
    // folder.
    for (const QString &file : scan.files) {
        if (QFileInfo(QDir::fromNativeSeparators(file)).absoluteFilePath() != output)
            inputs.files.append(file);
    }
    // Tested after the filter: a folder holding only an earlier output counts as having no files.
    if (inputs.files.isEmpty())
        inputs.problem = tr("文件夹中没有.txt文件：\n%1").arg(native(book.folder));
    return inputs;
}

// Each book ends as made, as failed or as the one interrupted. With three books of which the
// second fails, made is 2 and failed holds one name.
EachFolder::Summary EachFolder::makeAll(const QList<Book> &books, const MergeOne &merge)
{
    Summary summary;
    for (qsizetype i = 0; i < books.size(); ++i) {
        const Book &book = books.at(i);
        // Numbers first, then both paths in one call, so a %1 inside a path is not replaced.
        say(tr("（%1/%2）%3 → %4").arg(i + 1).arg(books.size()).arg(native(book.folder), native(book.outputPath)));
        const Inputs inputs = inputsOf(book);
        if (!inputs.problem.isEmpty()) {
            say(inputs.problem);
            summary.failed.append(book.name);
            continue;
        }
        const MergeResult result = merge(book, inputs.files);
        if (result.status == MergeResult::Cancelled) {
            summary.interrupted = true;
            break;
        }
        if (result.ok()) {
            ++summary.made;
            if (const QString note = UserTexts::mergeNote(result); !note.isEmpty())
                say(note);
        } else {
            say(UserTexts::mergeFailure(result, UserTexts::Interface::CommandLine));
            summary.failed.append(book.name);
        }
    }
    // When all succeed, no closing line is printed.
    if (summary.interrupted)
        say(tr("已中断：已完成的%1个保留，正在生成的没有写入。").arg(summary.made));
    else if (!summary.failed.isEmpty())
        say(tr("完成%1个，失败%2个：%3").arg(summary.made).arg(summary.failed.size()).arg(summary.failed.join(u"、"_s)));
    return summary;
}
