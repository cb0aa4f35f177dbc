#pragma once

// A page of the window: a class of its own that holds the page's handlers
// and state, binds its controls, and calls down into its subsystem's logic.
// What the pages share is the window's (TForm1), handed to each page here.
#include "core/WorkingState.h"
#include "editor/GameTreeCache.h"
#include "editor/UndoStack.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace Kvelar {
class Platform;
class StringTables;
}
namespace Ui {
class TForm1;
}

// What the pages share, owned by the window: the working state, the tree
// the last analysis walked, the analysis in progress, and undo.
struct WindowShared
{
    Kvelar::WorkingState state;
    Kvelar::GameTreeCache trees;
    QString treeRoot;            // system.ltx of the last analysis
    QString analysedGame;        // its game folder (gameFolderOf), where writes stay
    bool analysisRunning = false;
    int analysisEdition = 0;     // the edition the running or last analysis took
    Kvelar::UndoStack undo;
    // The modder's own DLTX addon of the edition ("AddonName" in the
    // edition's section, a key the original program ignores), and the
    // settings file it is kept in.
    QString addonName;
    bool addonOn = false;        // "AddonOn": changes go into that addon
    QString settingsFile;
    // What the game calls the catalogue's items (section -> name), in the
    // window's language, read after each analysis.
    std::shared_ptr<const QHash<QString, QString>> names;
    std::shared_ptr<const Kvelar::StringTables> stringTables; // the same tables, for any item of the tree
    // The modder's text editor ("EditorCommand" of [Options], a key the
    // original ignores): a double-click opens a file at its line there.
    QString editorCommand;
};

// Runs a handler so that an error it lets through is shown and the window
// goes on.
using Guard = std::function<void(const std::function<void()> &)>;

class Page : public QObject
{
public:
    Page(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard)
        : ui(controls)
        , m_platform(platform)
        , m_state(shared.state)
        , m_trees(shared.trees)
        , m_treeRoot(shared.treeRoot)
        , m_analysedGame(shared.analysedGame)
        , m_analysisRunning(shared.analysisRunning)
        , m_analysisEdition(shared.analysisEdition)
        , m_undo(shared.undo)
        , m_addonName(shared.addonName)
        , m_addonOn(shared.addonOn)
        , m_settingsFile(shared.settingsFile)
        , m_names(shared.names)
        , m_stringTables(shared.stringTables)
        , m_editorCommand(shared.editorCommand)
        , m_guard(std::move(guard))
    {
    }

protected:
    // Binds a control's signal to a handler of the page, guarded.
    template<typename P, typename Sender, typename Signal>
    void bind(Sender *sender, Signal signal, void (P::*handler)())
    {
        P *self = static_cast<P *>(this);
        connect(sender, signal, this, [this, self, handler] { m_guard([self, handler] { (self->*handler)(); }); });
    }
    void guarded(const std::function<void()> &handler) { m_guard(handler); }

    Ui::TForm1 *ui;
    Kvelar::Platform &m_platform;
    Kvelar::WorkingState &m_state;
    Kvelar::GameTreeCache &m_trees;
    QString &m_treeRoot;
    QString &m_analysedGame;
    bool &m_analysisRunning;
    int &m_analysisEdition;
    Kvelar::UndoStack &m_undo;
    QString &m_addonName;
    bool &m_addonOn;
    QString &m_settingsFile;
    std::shared_ptr<const QHash<QString, QString>> &m_names;
    std::shared_ptr<const Kvelar::StringTables> &m_stringTables;
    QString &m_editorCommand;

    // Opens a game file at a line: in the modder's editor where one is set,
    // else with the desktop's opener (which opens the file only); a member
    // of an archive as a read-only copy. False when nothing could start.
    bool openAtLine(const QString &file, int line);

private:
    Guard m_guard;
};
