#pragma once

#include "core/TIniFile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

namespace Kvelar {

struct STALKERItemsRecord
{
    QString IFName;       // file in which the item's section header stands
    bool ISelect = false; // always false: entries are checked in the list
};

struct STALKERTraderRecord
{
    QString TraderName;
    QString TraderPath;
};

// The state that all handlers of one window share; the window's lists are
// tied to its tables by position.
struct WorkingState
{
    // Only the trader table keeps a fixed capacity: the analysis's tables
    // grow with the tree, as today's mods reach thousands of files and items.
    static constexpr int TradersCapacity = 51;

    static QDate zeroDate() { return QDate(1899, 12, 30); }

    // Slots from 1; index 0 is unused so that slot numbers read as written.
    std::vector<QString> FileList = std::vector<QString>(1);
    std::vector<QString> FoundFiles = std::vector<QString>(1);
    // Entry k belongs to row k of the catalogue list.
    std::vector<STALKERItemsRecord> ItemCatalogue;
    // Grows with the sale list: no fixed limit.
    QStringList SaleItemFiles;
    std::array<STALKERTraderRecord, TradersCapacity> Traders;

    qint32 FileCount = 0;
    qint32 IncludeCount = 0;
    qint32 LevelStart = 0;
    qint32 MissingCount = 0;
    qint32 ItemCount = 0;
    qint32 TraderCount = 0;
    qint32 LastTraderIndex = 0;
    qint32 CheckedCatalogueCount = 0;
    qint32 CheckedSaleCount = 0;
    qint32 AddedCount = 0;

    bool TraderFileOpen = false;
    int ActiveList = 0; // 1: catalogue list, 0: sale list
    bool SettingsChanged = false;
    bool SlotEdited = false;
    // The user changed the price field since an item was last shown.
    bool PriceEdited = false;
    // The user changed the quest box since an item was last shown.
    bool QuestEdited = false;

    QString GamePath;
    QString Mo2Profile; // a Mod Organizer 2 instance's profile to read; empty: its selected one
    QString EditionName;
    QString ModVerFile;
    QString ModTitle;
    QString ModBuild;
    QString ModFix;
    QString CurrentLine;
    QString ViewerArgs;
    QDate LastDate = zeroDate();

    std::unique_ptr<TIniFile> TraderIni;
};

} // namespace Kvelar
