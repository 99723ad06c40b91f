#pragma once

#include "BookInfo.h"
#include "MergeEngine.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// --each-folder: one output per folder given, named after that folder, made
// one after the other; a failure is reported and the next one still made.
class EachFolder
{
    Q_DECLARE_TR_FUNCTIONS(EachFolder)

public:
    struct Book
    {
        QString folder;     // as given
        QString name;       // the folder's own name: the title and the file's name
        QString outputPath; // in the output folder, the name with the format's suffix
    };

    // The outputs the folders give, or why they cannot be made (a wrong
    // argument: the output folder or a folder given is not one, two give one name).
    static QString plan(const QStringList &folders, const QString &outputFolder, OutputFormat format,
                        QList<Book> *books);

    struct Inputs
    {
        QStringList files;
        QString problem; // why the book cannot be made from them, as the user reads it
    };

    // The folder's text files as 添加文件夹 with 包含子文件夹 gives them, its
    // subfolders the volumes; an earlier output of the book found there left out.
    static Inputs inputsOf(const Book &book);

    struct Summary
    {
        int made = 0;
        QStringList failed; // the folders' names
        bool interrupted = false;
    };

    // Makes each book in turn by merge, telling the console which one it is
    // at and why one failed; stops at an interruption.
    using MergeOne = std::function<MergeResult(const Book &book, const QStringList &inputs)>;
    static Summary makeAll(const QList<Book> &books, const MergeOne &merge);
};
