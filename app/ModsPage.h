#pragma once

#include "analysis/ModConflicts.h"
#include "app/Page.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// The page «Моды», shown when the analysed game folder is a Mod Organizer 2
// instance: the profile's mods in priority order, what each gives and how
// many of its keys another mod wins or loses, and for the chosen mod those
// conflicts, key by key.
class ModsPage : public Page
{
public:
    ModsPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard);

    void ModsButtonClick();
    void ModsListSelect();
    // After an analysis: the page shows for an instance, else hides.
    void showForGame();
    // Another game folder or edition: what was found goes.
    void forgetConflicts();

private:
    QWidget *m_page = nullptr;
    QPushButton *m_button = nullptr;
    QLabel *m_summary = nullptr;
    QTreeWidget *m_mods = nullptr;
    QTreeWidget *m_conflicts = nullptr;
    Kvelar::ConflictReport m_report;
};
