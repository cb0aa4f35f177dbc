#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Kvelar {

// The modder's own text editor, to open a file at a line: a command with
// `{file}` and `{line}` ("code -g {file}:{line}"), split into a program and
// its arguments as a shell would split it but started without one, the
// path always inside one argument whatever blanks or quotes it holds.
struct ProgramCall
{
    QString program;
    QStringList arguments;
};

// Presets offered beside the command's field.
QStringList editorCommandPresets();

// The call for `file` at `line` (1 where none is known); none for an empty
// command (the desktop's opener is used then) or one that names no program.
std::optional<ProgramCall> editorCall(const QString &command, const QString &file, int line);

} // namespace Kvelar
