#pragma once

#include "app/Page.h"

class EditorPage;

// The page «Инфо»: the analysis button, the include walk and the item
// catalogue it fills.
class AnalysisPage : public Page
{
public:
    // `resetCounters`: the window's counter reset, which an analysis starts with.
    AnalysisPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard, EditorPage &editor,
                 std::function<void()> resetCounters);

    void BitBtn1Click();
    void WaitSeconds(quint16 seconds);
    // Called once an analysis has walked the tree.
    std::function<void()> analysed;

private:
    EditorPage &m_editor;
    std::function<void()> m_resetCounters;
};
