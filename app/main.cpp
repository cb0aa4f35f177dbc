#include "QtPlatform.h"
#include "TForm1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvelar"));
    Kvelar::QtPlatform platform;
    TForm1 form(platform);
    platform.setParentWindow(&form);
    form.show();
    return app.exec();
}
