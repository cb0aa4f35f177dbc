#pragma once

#include "analysis/GameTree.h"
#include "core/Language.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Kvelar {

// The mod check: what the game would stop on (an error) or read otherwise
// than the modder probably meant (a warning), found on the tree as the
// game loads it, with the file and line concerned.
enum class Severity { Error, Warning };

struct Finding
{
    Severity severity = Severity::Error;
    QString code;    // stable, for scripts: "duplicate-section"
    QString file;    // the file's path as loaded
    int line = 0;    // 0: the file as a whole
    QString message; // Russian, names the section, key or file concerned
};

struct CheckRequest
{
    QString gamePath;
    int edition = 0;
    QStringList traderFiles; // trade files, each its own tree
    RulesChoice rules = RulesChoice::ByTree;
    QStringList traderNames; // the traders' names (the settings'), where known: by place in traderFiles
    Language language = currentLanguage(); // the string tables' (string-id-missing)
};

struct CheckReport
{
    bool ran = false;   // false: no system.ltx to start from
    QString error;      // why it did not run
    TreeRules rules = TreeRules::Vanilla;
    int files = 0;      // files the system tree loads
    int sections = 0;
    QList<Finding> findings; // by file, then line
    int errors() const;
    int warnings() const;
};

CheckReport runModCheck(const CheckRequest &request);

// "path:line: error: message [code]", the path relative to the game folder:
// the form compilers print, which editors and CI annotate.
QString findingLine(const Finding &finding, const QString &gamePath);
// "N ошибок, M предупреждений", each noun in the form its count asks for.
QString findingSummary(const CheckReport &report);
// The file of a finding as shown: relative to the game folder.
QString shownPath(const QString &file, const QString &gamePath);

} // namespace Kvelar
