// The analysis button on the page "Инфо": include walk and item catalogue.
#include "analysis/ModAnalysis.h"
#include "core/GamePaths.h"
#include "core/Platform.h"
#include "app/AnalysisPage.h"
#include "app/EditorPage.h"
#include "ui_TForm1.h"

#include <QScopeGuard>

using namespace Kvelar;

namespace {

// The analysis as the window shows it.
class WindowView : public AnalysisView
{
public:
    WindowView(Ui::TForm1 &ui, Platform &platform)
        : ui(ui)
        , platform(platform)
    {
    }
    void addMissingFile(const QString &path) override { ui.ListBox2->addItem(path); }
    void setFileCounts(int processed, int missing) override
    {
        ui.Label2->setCaption(QString::number(processed));
        ui.Label4->setCaption(QString::number(missing));
    }
    void clearCatalogue() override { ui.CheckListBox1->clearEntries(); }
    void addProcessedFile(const QString &path) override { ui.ListBox1->addItem(path); }
    void addItem(const QString &name) override { ui.CheckListBox1->addEntry(name); }
    void setItemCount(int count) override { ui.Label9->setCaption(QString::number(count)); }
    void setModVersion(const QString &text) override { ui.StatusBar1->setSimpleText(text); }
    void setBusyText(const QString &text) override { ui.Label29->setCaption(text); }
    void showError(const QString &text) override { platform.showError(text); }

private:
    Ui::TForm1 &ui;
    Platform &platform;
};

} // namespace

AnalysisPage::AnalysisPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard, EditorPage &editor,
                           std::function<void()> resetCounters)
    : Page(controls, platform, shared, std::move(guard))
    , m_editor(editor)
    , m_resetCounters(std::move(resetCounters))
{
    bind(ui->BitBtn1, &QPushButton::clicked, &AnalysisPage::BitBtn1Click);
}

void AnalysisPage::BitBtn1Click()
{
    // The wait below handles window events; one analysis at a time.
    if (m_analysisRunning)
        return;
    m_resetCounters();
    m_editor.clearTraderChoice();

    WindowView view(*ui, m_platform);
    ModAnalysis analysis(m_state, view);
    // The edition and game folder are taken now; the wait below lets other
    // handlers run, and the analysis goes on with what it took.
    if (!analysis.open(ui->RadioGroup1->itemIndex())) {
        m_editor.syncCheckCounters();
        return;
    }
    ui->BitBtn1->setEnabled(false);
    // The edition stays as the analysis took it until the analysis ends.
    m_analysisRunning = true;
    m_analysisEdition = ui->RadioGroup1->itemIndex();
    ui->RadioGroup1->setEnabled(false);
    // Once done the button can be pressed again: modders edit files outside
    // and read the tree anew.
    const auto done = qScopeGuard([this] {
        m_analysisRunning = false;
        ui->RadioGroup1->setEnabled(true);
        ui->BitBtn1->setEnabled(true);
    });
    WaitSeconds(1);
    ui->Edit7->setEnabled(true);
    ui->UpDown1->setEnabled(true);
    ui->UpDown2->setEnabled(true);

    // The editor reads the tree as the game loads it from the same root.
    m_treeRoot = analysis.startFile();
    m_editor.startNames(m_treeRoot, m_analysisEdition);
    m_analysedGame = gameFolderOf(m_state.GamePath);
    m_trees.clear();
    m_editor.forgetTrees();
    ui->CheckListBox1->setUpdatesEnabled(false);
    analysis.walk();
    analysis.buildCatalogue();
    ui->CheckListBox1->setUpdatesEnabled(true);
    m_editor.showAddonChoice();
    m_editor.showNames();
    m_editor.syncCheckCounters();
    if (analysed)
        analysed();
}

// Lets the window show the busy line.
void AnalysisPage::WaitSeconds(quint16 seconds)
{
    m_platform.waitSeconds(seconds);
}
