#include "app/AppFonts.h"
#include "app/AppTranslations.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(u"把多个文本文件按顺序合并为一个文件。"_s);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(u"files"_s, u"启动时加入列表的文件，按给出的顺序。"_s, u"[文件...]"_s);
}

// --help and --version answer on a terminal without needing a display.
bool asksForInfoOnly(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            return false;
        for (const char *info : {"-h", "-?", "--help", "--help-all", "-v", "--version"}) {
            if (std::strcmp(arg, info) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    std::unique_ptr<QCoreApplication> app;
    if (asksForInfoOnly(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(u"qoravin-txt-merger"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(TXTMERGE_VERSION));

    QCommandLineParser parser;
    describe(parser);
    parser.process(*app);

    installFontFallbacks();
    installQtTranslations(app.get());
    MainWindow window;
    addChineseFallbacks(&window);
    window.appendFiles(parser.positionalArguments());
    window.show();
    return app->exec();
}
