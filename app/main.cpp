#include "app/QtPlatform.h"
#include "app/TForm1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvelar"));
    // Qt's own dialogs and buttons speak Russian like the rest of the window;
    // without the translation they stay in English.
    QTranslator qtTexts;
    if (qtTexts.load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);
    Kvelar::QtPlatform platform;
    TForm1 form(platform);
    platform.setParentWindow(&form);
    form.show();
    return app.exec();
}
