#pragma once

#include "BookInfo.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// The command line's options for books and for one output per folder:
// --title, --author, --cover, --each-folder, --format.
class BookOptions
{
    Q_DECLARE_TR_FUNCTIONS(BookOptions)

public:
    // For the parser and --help.
    static QList<QCommandLineOption> options();
    // Their names, each only for a merge.
    static QStringList names();

    // Whether --each-folder was given.
    static bool eachFolderAsked(const QCommandLineParser &parser);

    // Reads them for a merge into output (the output folder with
    // --each-folder). Empty on success, else why they are wrong.
    QString read(const QCommandLineParser &parser, const QString &output);

    bool eachFolder() const { return m_eachFolder; }
    // What the merge makes: by the output's suffix, or --format.
    OutputFormat format() const { return m_format; }

    // The book of these inputs into output: what was given, else what the
    // window's book dialog would propose.
    BookInfo bookFor(const QStringList &inputs, const QString &output) const;
    // The book of one folder of --each-folder: titled by its name, with the
    // cover found in it.
    BookInfo bookForFolder(const QString &folder, const QString &name) const;

private:
    bool m_eachFolder = false;
    OutputFormat m_format = OutputFormat::Text;
    std::optional<QString> m_title, m_author, m_cover;
};
