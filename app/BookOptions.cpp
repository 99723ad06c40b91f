/*
 * Declares the book options for the command line, checks how they are combined, and builds the
 * book's details from them. read() comes first: it fills the members and settles the format, and
 * its result has to be empty before format(), bookFor() or bookForFolder() mean anything, since an
 * error returns with the members partly set. What was not given falls back to BookDefaults and to
 * the author kept in AppSettings.
 */
#include "BookOptions.h"

#include "AppSettings.h"
#include "BookDefaults.h"

#include <QCommandLineParser>

using namespace Qt::StringLiterals;

namespace {

// Constant, not made at start-up: the command line's own table of names,
// made then too, takes them in.
constexpr QLatin1StringView TitleName("title");
constexpr QLatin1StringView AuthorName("author");
constexpr QLatin1StringView CoverName("cover");
constexpr QLatin1StringView EachFolderName("each-folder");
constexpr QLatin1StringView FormatName("format");

// Tells an option left out (nullopt) from one given an empty value (an empty string); bookFor()
// relies on the difference.
std::optional<QString> given(const QCommandLineParser &parser, const QString &name)
{
    return parser.isSet(name) ? std::optional<QString>(parser.value(name)) : std::nullopt;
}

} // namespace

QList<QCommandLineOption> BookOptions::options()
{
    return {
        {TitleName, tr("电子书的书名；默认为这些文件所在文件夹的名字，没有时为输出文件的名字。"), tr("书名")},
        {AuthorName, tr("电子书的作者；默认为窗口中上次填写的作者。"), tr("作者")},
        {CoverName,
         tr("电子书的封面图片（JPEG、PNG 或 GIF）；默认为这些文件所在文件夹中的 cover.jpg、cover.png、封面.jpg 或 "
            "封面.png，给出空值则不要封面。"),
         tr("图片")},
        {EachFolderName,
         tr("为给出的每个文件夹各合并一个文件，以文件夹命名，写入 -o 给出的文件夹（如 -o 书库 得到 "
            "书库/雨夜归人.epub）；子文件夹中的文件也加入，电子书中每个子文件夹为一卷。一个失败时照常生成其余的。")},
        {FormatName, tr("--each-folder 生成的格式：epub（电子书，默认）或 txt。"), tr("格式")},
    };
}

// Has to list the same names as options(): an option added there needs its name here too.
QStringList BookOptions::names()
{
    return {TitleName, AuthorName, CoverName, EachFolderName, FormatName};
}

bool BookOptions::eachFolderAsked(const QCommandLineParser &parser)
{
    return parser.isSet(EachFolderName);
}

QString BookOptions::read(const QCommandLineParser &parser, const QString &output)
{
    m_eachFolder = parser.isSet(EachFolderName);
    m_title = given(parser, TitleName);
    m_author = given(parser, AuthorName);
    m_cover = given(parser, CoverName);
    if (m_eachFolder) {
        // EPUB unless --format says otherwise. The value is compared without regard to case, so
        // "TXT" chooses text, while "pdf" is refused with a message.
        m_format = OutputFormat::Epub;
        if (const std::optional<QString> format = given(parser, FormatName)) {
            if (format->compare(u"txt"_s, Qt::CaseInsensitive) == 0)
                m_format = OutputFormat::Text;
            else if (format->compare(u"epub"_s, Qt::CaseInsensitive) != 0)
                return tr("--format 不接受“%1”，可用的值：txt、epub。").arg(*format);
        }
        if (m_title)
            return tr("--title 不能与 --each-folder 一起使用：每本书以它的文件夹命名。");
        if (m_cover)
            return tr("--cover 不能与 --each-folder 一起使用：每本书用它自己文件夹中的封面图片（cover.jpg 等）。");
    } else {
        if (parser.isSet(FormatName))
            return tr("--format 只能与 --each-folder 一起使用：合并为一个文件时，由输出文件名的后缀（.txt 或 .epub）决定格式。");
        // For a single output the suffix alone decides, which is why --format was refused just
        // above.
        m_format = outputFormatForPath(output);
    }
    // Runs after both branches, once the format is settled: --title with an output ending in .txt
    // is refused here. With --each-folder, title and cover have been refused already, so only
    // --author can still be caught.
    if (m_format == OutputFormat::Text) {
        for (const QLatin1StringView name : {TitleName, AuthorName, CoverName}) {
            if (parser.isSet(name))
                return tr("--%1 只用于 EPUB 电子书（输出文件名以 .epub 结尾，或 --format epub）。").arg(name);
        }
    }
    return {};
}

BookInfo BookOptions::bookFor(const QStringList &inputs, const QString &output) const
{
    // An author given as empty stays empty; the kept one is used only when the option is absent.
    BookInfo book = BookDefaults::forInputs(inputs, output, m_author.value_or(AppSettings::bookAuthor()));
    if (m_title)
        book.title = *m_title;
    // An empty value replaces the cover found in the folder, which is how a book is made without
    // one.
    if (m_cover)
        book.coverPath = *m_cover;
    return book;
}

// Goes without forInputs(), as the folder and its name are already known; the author is chosen as
// in bookFor().
BookInfo BookOptions::bookForFolder(const QString &folder, const QString &name) const
{
    BookInfo book;
    book.title = name;
    book.author = m_author.value_or(AppSettings::bookAuthor());
    book.coverPath = BookDefaults::coverIn(folder);
    return book;
}
