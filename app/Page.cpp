/*
 * Opens a game file at a line in the configured editor, or else in the platform's viewer, which
 * gets no line.
 */
#include "app/Page.h"

#include "core/EditorCommand.h"
#include "core/GamePaths.h"
#include "core/Platform.h"

bool Page::openAtLine(const QString &file, int line)
{
    const QString path = Kvelar::viewableGamePath(file);
    if (const auto call = Kvelar::editorCall(m_editorCommand, path, line))
        return m_platform.startProgram(call->program, call->arguments);
    return m_platform.startViewer(path);
}
