#include "AppFonts.h"
#include "AppSettings.h"
#include "AppTranslations.h"
#include "CommandLine.h"
#include "Handover.h"
#include "MainWindow.h"
#include "UserTexts.h"
#include "Wildcards.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QMessageBox>

#include <memory>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // --help, --version and --merge answer on a terminal without needing a display.
    const CommandLineMode mode = commandLineMode(argc, argv);
    std::unique_ptr<QCoreApplication> app;
    if (mode == CommandLineMode::Window)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    // Names where the window's settings live (AppSettings).
    QCoreApplication::setOrganizationName(u"Qoravin"_s);
    QCoreApplication::setApplicationName(u"qoravin-txt-merger"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(TXTMERGE_VERSION));
    AppSettings::keepBesideProgram(QCoreApplication::applicationDirPath());
    // Before any text is made: --help, the parser's errors and the window
    // speak the same Chinese (Traditional where the system's is).
    installTranslations(app.get());

    QCommandLineParser parser;
    describeCommandLine(parser);
    if (mode == CommandLineMode::Merge)
        return runCommandLineMerge(parser, QCoreApplication::arguments());
    if (const int status = answerOnTerminal(parser, QCoreApplication::arguments()); status >= 0)
        return status;

    // cmd hands wildcards over as typed: *.txt means the files it matches.
    const ExpandedArguments arguments = expandFileArguments(parser.positionalArguments());
    if (!arguments.unmatched.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, MainWindow::tr("提示"), UserTexts::unmatchedPatterns(arguments.unmatched),
            QMessageBox::Ok);
        box.exec();
    }
    // One window per user and session: while it is open, a launch (发送到,
    // 打开方式, a file manager's "Open with") hands it the files and ends.
    QStringList files;
    for (const QString &file : arguments.paths) {
        if (!file.isEmpty())
            files.append(QFileInfo(file).absoluteFilePath());
    }
    HandoverServer handover;
    if (Handover::handOverOrServe(handover, Handover::sessionEndpoint(), files) == Handover::Launch::HandedOver)
        return 0;

    installFontFallbacks();
    MainWindow window;
    addChineseFallbacks(&window);
    window.appendArguments(files);
    QObject::connect(&handover, &HandoverServer::filesReceived, &window, &MainWindow::appendFromLaunch);
    window.show();
    return app->exec();
}
