/*
 * Switches the program's texts between Russian and English while it runs. Two translators, one for
 * the program and one for Qt's own texts, are shared by all calls; useLanguage takes both out
 * before it installs what the new language needs. g_language records the outcome, which
 * currentLanguage reports.
 */
#include "core/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace Kvelar {
namespace {

Language g_language = Language::Russian;

// Qt does not take ownership of an installed translator, so it must outlive its use; a function
// static does, and is built on first use.
QTranslator &programTexts()
{
    static QTranslator translator;
    return translator;
}

QTranslator &qtTexts()
{
    static QTranslator translator;
    return translator;
}

} // namespace

std::optional<Language> languageOf(const QString &code)
{
    if (code.compare(QLatin1String("ru"), Qt::CaseInsensitive) == 0)
        return Language::Russian;
    if (code.compare(QLatin1String("en"), Qt::CaseInsensitive) == 0)
        return Language::English;
    return std::nullopt;
}

QString languageCode(Language language)
{
    return language == Language::English ? QStringLiteral("en") : QStringLiteral("ru");
}

std::optional<Language> languageFromEnvironment()
{
    // An unset variable reads as an empty text, which matches no code and gives no language.
    return languageOf(qEnvironmentVariable("KVELAR_LANG").trimmed());
}

bool useLanguage(Language language, bool qtDialogs)
{
    QCoreApplication::removeTranslator(&programTexts());
    QCoreApplication::removeTranslator(&qtTexts());
    // Set before anything is loaded, so that a failed English load leaves the recorded language in
    // line with the untranslated texts.
    g_language = Language::Russian;
    if (language == Language::Russian) {
        if (qtDialogs && qtTexts().load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTexts());
        return true;
    }
    // Built into the program from translations/kvelar_en.ts.
    if (!programTexts().load(QStringLiteral(":/translations/kvelar_en.qm")))
        return false;
    QCoreApplication::installTranslator(&programTexts());
    g_language = language;
    return true;
}

Language currentLanguage()
{
    return g_language;
}

} // namespace Kvelar
