#include "app/QtPlatform.h"
#include "app/TForm1.h"

#include "core/Allocator.h"
#include "core/Language.h"
#include "settings/SettingsModel.h"

#include <QApplication>

using namespace Kvelar;

int main(int argc, char *argv[])
{
    tuneAllocatorForThreads();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kvelar"));
    QtPlatform platform;
    // Russian unless KVELAR_LANG or the settings file ([Options] Language=en)
    // asks for English; a change of the key takes effect at the next start.
    // Qt's own dialogs follow: Russian through Qt's translation where the
    // system has it, English as Qt is written.
    std::optional<Language> language = languageFromEnvironment();
    if (!language)
        language = languageOf(languageSetting(settingsFileLocation(platform.executableDir(), platform.userConfigDir())));
    useLanguage(language.value_or(Language::Russian), true);
    TForm1 form(platform);
    platform.setParentWindow(&form);
    form.show();
    return app.exec();
}
