#include "editor/UndoStack.h"

#include "core/GamePaths.h"
#include "core/TIniFile.h"
#include "gamefs/GameFileSystem.h"

#include "core/FixedTexts.h"

#include <QFile>
#include <QFileInfo>

namespace Kvelar {
namespace {

// A file's bytes on disk, and whether it is there: a file only an archive
// holds is not, so undo removes what was copied out of it.
bool readNow(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    return readDiskFile(path, bytes);
}

} // namespace

void UndoStack::begin(const QString &description, int counter)
{
    m_open = Step{description, {}, counter};
    m_recording = true;
}

void UndoStack::touch(const QString &pathAsNamed)
{
    if (!m_recording || pathAsNamed.isEmpty())
        return;
    // The file the profile-file class writes, whatever the letter case.
    const QString path = resolveWritablePath(nativeGamePath(pathAsNamed));
    // The first snapshot stands: a bulk save may touch one file many times, and later bytes would
    // already hold part of the step.
    for (const File &file : std::as_const(m_open.files)) {
        if (file.path == path)
            return;
    }
    File file{path, false, {}, {}};
    file.existed = readNow(path, file.before);
    m_open.files.append(file);
}

void UndoStack::commit()
{
    if (!m_recording)
        return;
    m_recording = false;
    QList<File> changed;
    for (File &file : m_open.files) {
        const bool exists = readNow(file.path, file.after);
        // Existence is compared too, since a missing file and an empty one can both yield no
        // bytes.
        if (exists != file.existed || file.after != file.before)
            changed.append(file);
    }
    if (!changed.isEmpty())
        m_steps.append(Step{m_open.description, changed, m_open.counter});
    m_open = Step();
}

QString UndoStack::nextDescription() const
{
    return m_steps.isEmpty() ? QString() : m_steps.last().description;
}

UndoStack::Result UndoStack::undo()
{
    Result result;
    if (m_steps.isEmpty())
        return result;
    const Step &step = m_steps.last();
    result.description = step.description;
    result.counter = step.counter;
    // Every file first: an undo either takes the whole step back or
    // touches nothing.
    for (const File &file : step.files) {
        QByteArray now;
        if (!readNow(file.path, now) || now != file.after)
            result.changed.append(file.path);
    }
    if (!result.changed.isEmpty())
        return result;
    for (const File &file : step.files) {
        try {
            if (file.existed)
                writeFileAtomically(file.path, file.before);
            else if (!QFile::remove(file.path))
                throw EIniFileException(Texts::unableToWrite(file.path));
            else
                remountGameOf(file.path); // a member it was copied out of is read again
        } catch (const EIniFileException &e) {
            result.refused = e.message();
            return result;
        }
    }
    m_steps.removeLast();
    result.done = true;
    return result;
}

} // namespace Kvelar
