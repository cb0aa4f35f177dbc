#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace Kvelar {

// What the editor wrote in this run, step by step, so that each step can be
// taken back byte for byte. A step records, for every file it touched, the
// bytes before and after; a file changed since by anyone else is not
// touched by an undo.
class UndoStack
{
public:
    // Starts recording a step (what the status bar will name when it is
    // taken back); `counter` is a number the caller gets back with the step
    // (the editor's count of offers added before it).
    void begin(const QString &description, int counter = 0);
    // Keeps a file's bytes before the step first writes it.
    void touch(const QString &path);
    // Ends the step: files whose bytes did not change are dropped, and a
    // step that changed nothing is no step.
    void commit();

    bool isEmpty() const { return m_steps.isEmpty(); }
    // The description of the step Ctrl+Z would take back.
    QString nextDescription() const;

    struct Result
    {
        bool done = false;
        QString description;   // of the step taken back
        int counter = 0;       // as given to begin()
        QStringList changed;   // files changed since the step: nothing was written
        QString refused;       // a write that failed (the step stays)
    };
    // Takes back the last step: every file it touched gets its bytes from
    // before it, or, when one of them no longer holds the step's bytes,
    // none does and the step stays.
    Result undo();

private:
    struct File
    {
        QString path;
        bool existed = false;
        QByteArray before;
        QByteArray after;
    };
    struct Step
    {
        QString description;
        QList<File> files;
        int counter = 0;
    };
    QList<Step> m_steps;
    Step m_open;
    bool m_recording = false;
};

} // namespace Kvelar
