#include "app/AppFonts.h"
#include "app/UFrmMain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InstallFontFallbacks();
    TFrmMain FrmMain;
    FrmMain.show();
    return app.exec();
}
