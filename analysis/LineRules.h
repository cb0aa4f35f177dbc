#pragma once

#include <QString>
#include <array>

namespace Kvelar {

struct WorkingState;

// Parents whose children are items, as ":" + the start of the parent's name,
// tried in this order.
extern const std::array<QString, 20> ItemParentMarks;
// A section name containing any of these stays out of the catalogue.
extern const std::array<QString, 3> ExcludeMarks;

enum class IncludeResult {
    Ignored, // no directive, or commented out
    Stored,  // counted and its path stored in FileList
};

// Judges one line for an include directive. An accepted directive counts in
// state.IncludeCount and stores folder + "/" + its name in FileList (which
// grows to hold it): in mode 1 (the start file) at slot IncludeCount, else
// at FileCount + IncludeCount.
IncludeResult CollectInclude(const QString &line, const QString &directive, int mode,
                             const QString &folder, WorkingState &state);

// The name an accepted directive names (the part of CollectInclude that
// needs no state); `directiveAt` is where the directive starts.
QString includeName(const QString &line, qsizetype directiveAt, qsizetype directiveLength);

// Which markers of ItemParentMarks stand anywhere in the text, as bits in
// table order: a marker that is not there cannot give a header.
quint32 marksIn(const QString &text);

enum class ItemHeader { None, Item, Excluded };

// Judges one line for an item section header of parent `mark`. For a header,
// `text` becomes the section name.
ItemHeader ExtractItemName(QString &text, const QString &mark);

// A header that overrides or deletes a section defined elsewhere
// ("![wpn_x]", "!![wpn_x]:wpn_base"): it defines no item.
bool isOverrideHeader(const QString &line);

// True when the line marks its file as holding the mod's version section.
bool mentionsModVer(const QString &line);

} // namespace Kvelar
