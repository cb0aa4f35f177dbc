#pragma once

#include "analysis/GameTree.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Kvelar {

struct ItemFields;

// The one place that decides where a change of the editor goes: every save,
// add and removal, of the window and of `kvelar-cli set`, is first made into
// a plan that names each file, section and line it will write, or refuses
// with the reason; only a plan is ever carried out. So a write can never go
// where the modder did not ask: another author's addon, a base file while
// the addon is chosen, a trader file outside the analysed game folder, a
// section of price factors, a tree read before the folder was changed.

// Hears of each file before it is first written (for undo).
using BeforeWrite = std::function<void(const QString &path)>;

// One write of a plan. `line` counts from 1.
struct PlannedWrite
{
    enum Op {
        SetValue,    // the value of `key` on its line `line` (a key line without '=' gets one)
        ReplaceLine, // the line `line`, which names `match`, becomes `text`
        InsertKeyAfter,  // a new line `key` = `text` after the line `line`
        InsertLineAfter, // a new line `text` after the line `line`
        DeleteLine,  // the line `line`, which names `match`, goes
        Append,      // `lines` at the end of the file; a new file in the encoding of `likeFile`
        NewKey,      // `key` = `text` in [`section`] where the profile rules put it
    };
    Op op = SetValue;
    QString file;
    QString section; // the section the change is for
    QString key;     // the key (an item, for an offer) it changes
    int line = 0;
    QString match;
    QString text;
    QStringList lines; // Append
    QString likeFile;
    bool createsFile = false;
    // What the game is to read for `key` in `section` afterwards; none: the key taken off.
    std::optional<QString> value;
};

struct WritePlan
{
    QList<PlannedWrite> writes;
    QString refusal; // set: nothing may be written, and this says why
    QString addon;   // the modder's addon it writes, if any: in a Mod Organizer 2 instance, its mod's folder
    bool refused() const { return !refusal.isEmpty(); }
    static WritePlan refuse(const QString &why);
    // The files it writes, each once, in the order of the plan.
    QStringList files() const;
    void append(const WritePlan &other)
    {
        writes += other.writes;
        if (addon.isEmpty())
            addon = other.addon;
    }
};

// A file the game read from an archive or another mod, copied out byte for
// byte to where the change may go (its loose path, the modder's mod,
// overwrite/), which the game then reads instead, before it was changed.
struct CopiedOut
{
    QString file;   // the loose file written
    QString origin; // where it came from ("db/configs.db", "mods/Weapon Pack")
};

// Carries the plan out, file by file, each file's lines from the bottom up
// so that every line number the plan names holds; a file that is an
// archive member is first copied out (an archive is never written), and in a
// Mod Organizer 2 instance every write goes to the modder's mod or to
// overwrite/, never to another mod or the game folder. Throws
// EIniFileException when a line no longer holds what the plan read there
// (the file changed in between) or a write is refused; what was written
// before stays, for undo. The files copied out.
QList<CopiedOut> applyPlan(const WritePlan &plan, const BeforeWrite &beforeWrite = {});

// "copied gamedata\configs\system.ltx out of db/configs.db", for the
// command line; the window says it in its language (copiedOutText).
QString copiedOutNote(const CopiedOut &copied, const QString &gameFolder);
QString copiedOutText(const QList<CopiedOut> &copied, const QString &gameFolder);

// What the modder chose, and what the write must respect.
struct WriteChoice
{
    QString gameFolder;          // the analysed game folder: nothing outside it is written
    bool analysisCurrent = true; // false: the folder or the edition changed since the analysis
    TreeRules rules = TreeRules::Vanilla; // of the system tree: DLTX trees take an addon
    QString systemRoot;          // its system.ltx: the addon's name is taken there too
    bool addonOn = false;        // «Сохранять в свой мод»
    QString addonName;
};

// Why nothing may be written under this choice, whatever the change: the
// analysis is of another folder or edition, or there is none. None when
// writes may be planned.
std::optional<QString> choiceRefusal(const WriteChoice &choice);

// The item fields a save changes (each only where the user changed it and
// it differs from what the game reads), planned into the item's own lines,
// or into the addon's mod_system file when the addon is chosen. An empty
// `definingFile` (an item Kvelar does not know) plans nothing.
WritePlan planItemSave(const GameTree &system, const WriteChoice &choice, const QString &item,
                       const QString &definingFile, const ItemFields &fields);

// An offer of a trader set to `value`, or taken off (none), where the game
// reads it, or into the addon's mod_trade file when the addon is chosen.
WritePlan planOfferSave(const GameTree &trade, const WriteChoice &choice, const QString &section, const QString &item,
                        const std::optional<QString> &value);

// Where the plan's changes did not reach the game: for each key whose line
// in `after` (the tree read again) is not the one the plan wrote, the file
// and line that win, as "file:line" relative to the game folder, with a
// free addon name that loads after it (DLTX trees; else empty).
struct HiddenChange
{
    QString section, key;
    QString winner;       // "file:line"
    QString proposedName; // an addon name whose files load after the winner's
};
QList<HiddenChange> hiddenChanges(const WritePlan &plan, const GameTree &after, const WriteChoice &choice);

// The same foreseen on the tree before the plan is carried out, without
// reading it again: only a change into a mod file can be hidden, by a mod
// file whose name sorts after it that sets or takes off the key.
QList<HiddenChange> hiddenBeforeWriting(const WritePlan &plan, const GameTree &before, const WriteChoice &choice);

// The message a hidden change shows, in the window's language.
QString hiddenMessage(const QList<HiddenChange> &hidden);

// Where the changes went, short enough for the status bar: each file
// relative to the game folder, its name kept whole.
QString planSummary(const WritePlan &plan, const QString &gameFolder);

// The first line of a file Kvelar creates for an addon: it marks the file
// as that addon's, so that another author's file of the same name is never
// taken for the modder's.
QString addonMarker(const QString &addon);

} // namespace Kvelar
