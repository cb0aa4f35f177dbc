#pragma once

#include <QString>
#include <optional>

namespace Kvelar {

// The languages the program speaks: Russian, its texts as written in the
// code, and English, through Qt's translation system (a .qm file built
// into the program).
enum class Language { Russian, English };

// "ru" or "en", any letter case; none for another code.
std::optional<Language> languageOf(const QString &code);
QString languageCode(Language language);

// The language KVELAR_LANG names, if it names one.
std::optional<Language> languageFromEnvironment();

// Speaks `language` from now on: installs its translation into the running
// application, replacing the one before. `qtDialogs`: Qt's own dialogs and
// buttons follow (in Russian through Qt's qtbase_ru, where the system has
// it; Qt's own texts are English). False when the translation could not be
// loaded (the texts then stay Russian).
bool useLanguage(Language language, bool qtDialogs = false);
Language currentLanguage();

} // namespace Kvelar
