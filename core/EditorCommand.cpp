/*
 * Builds the program call that opens a file at a line in the user's editor. The command is split
 * first and the placeholders are filled in part by part, so the path never passes through the
 * splitting.
 */
#include "core/EditorCommand.h"

#include <QProcess>

namespace Kvelar {

QStringList editorCommandPresets()
{
    return {QStringLiteral("code -g {file}:{line}"), QStringLiteral("notepad++ -n{line} {file}"),
            QStringLiteral("kate --line {line} {file}"), QStringLiteral("gedit +{line} {file}")};
}

std::optional<ProgramCall> editorCall(const QString &command, const QString &file, int line)
{
    // Split before the path goes in: a path's blanks and quotes are its own.
    QStringList parts = QProcess::splitCommand(command.trimmed());
    if (parts.isEmpty())
        return std::nullopt;
    const QString lineText = QString::number(line > 0 ? line : 1);
    for (QString &part : parts) {
        QString out;
        for (qsizetype i = 0; i < part.size();) {
            if (part.mid(i, 6) == QLatin1String("{file}")) {
                out += file;
                i += 6;
            } else if (part.mid(i, 6) == QLatin1String("{line}")) {
                out += lineText;
                i += 6;
            } else {
                out += part[i++];
            }
        }
        part = out;
    }
    if (!command.contains(QLatin1String("{file}")))
        parts.append(file); // a bare program name opens the file
    ProgramCall call{parts.takeFirst(), parts};
    return call;
}

} // namespace Kvelar
