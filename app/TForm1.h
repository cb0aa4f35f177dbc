#pragma once

#include "check/ModCheck.h"
#include "core/WorkingState.h"
#include "editor/GameTreeCache.h"
#include "editor/TradeOffers.h"
#include "editor/UndoStack.h"

#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QShortcut;
class QThread;
class QTreeWidget;

namespace Kvelar {
class Platform;
}
namespace Ui {
class TForm1;
}

// The program's one window. Its handlers are spread over the subsystem
// folders (settings/, analysis/, editor/, about/); this class binds them to
// the controls' events and shows what a handler lets through as an error box.
class TForm1 : public QWidget
{
    Q_OBJECT
public:
    explicit TForm1(Kvelar::Platform &platform, QWidget *parent = nullptr);
    ~TForm1() override;

    Kvelar::WorkingState &state() { return m_state; }
    Kvelar::Platform &platform() { return m_platform; }
    // The controls under their designer names, for the tests that drive them.
    Ui::TForm1 *controls() const { return ui.get(); }

    // Start-up and the counter reset.
    void Create();
    void ResetCounters();

    // Settings.
    void RadioGroupClick();
    void LoadSettings(const QString &editionKey);
    void BitBtn6Click();
    void SaveEditionSettings(const QString &editionKey, Kvelar::TIniFile &settingsIni);
    void BitBtn2Click();
    void BitBtn3Click();
    void ListBox3Click();
    void BitBtn7Click();
    QString settingsFilePath() const;

    // Analysis.
    void BitBtn1Click();
    void WaitSeconds(quint16 seconds);

    // Trader editor.
    void ComboBoxEx1Click();
    void ComboBoxEx2Click();
    void CheckLBoxClick1();
    void CheckLBoxClick2();
    void ClickCheck1();
    void ClickCheck2();
    void BitBtn4Click();
    void BitBtn5Click();
    void OnChanging(bool &allowChange);
    void Edit7OnKeyPress(QChar &key);
    void SlotChange();
    void PriceChange();
    void CountChange();
    // Ctrl+Z on the editor page: takes back the editor's last change.
    void UndoClick();
    void QuestChange();
    void CheckBox1Click();
    void BitBtn9Click();
    void ShowItemProperties(const QString &file, const QString &item);
    void MatchSaleItemFiles();
    void ParseSupplyValue(const QString &value, const QString &file = QString(), int line = 0);
    QString SupplyValueText();
    void BitBtn8Click();
    void OnChange1();
    void OnChange2();

    // Mod check.
    void CheckButtonClick();
    void CheckListDoubleClick();
    void CopyFindings();

    // About page.
    void SendEMail();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The mod check has shown its findings.
    void checkFinished();

private:
    // The analysis clears the editor's trader choice and sale list.
    void clearTraderChoice();
    // An edition switch empties the analysis's and the editor's pages.
    void clearAnalysisAndEditor();
    // Both check-mark counters and their labels, as the lists really are.
    void syncCheckCounters();
    // The chosen trader's file: the entry picked in the trader choice, else
    // the file the sale list was read from.
    QString currentTraderFile() const;
    // The tree the last analysis walked, as the game loads it now; null
    // before an analysis.
    const Kvelar::GameTree *currentTree();
    // The chosen trader's file as the game loads it (includes, parents, DLTX
    // mod files); null before a trader is chosen.
    const Kvelar::GameTree *currentTradeTree();
    // The sale list: the chosen section's offers as the game stocks them,
    // those it does not hold itself marked; `checked` keeps its marks.
    void showOffers(const QSet<QString> &checked);
    // showOffers after a write, keeping check marks and selection.
    void refreshOffers();
    // Writes an offer where the game reads it, for undo.
    void writeOfferValue(const QString &section, const QString &item, const QString &value);
    // A save's offer: the count field, with `percent` (the probability the
    // user set) or else the offer's own probability.
    void saveOffer(const QString &section, const QString &item, const std::optional<QString> &percent);
    void bindEvents();
    void buildCheckPage();
    void showCheckReport(const Kvelar::CheckReport &report, const QString &gamePath);
    void decorate();
    // Runs a handler; an error it lets through is shown and the window goes on.
    template<typename Handler>
    void guarded(Handler &&handler);

    std::unique_ptr<Ui::TForm1> ui;
    Kvelar::Platform &m_platform;
    Kvelar::WorkingState m_state;
    bool m_analysisRunning = false;
    int m_analysisEdition = 0; // the edition the running analysis took
    QPushButton *m_checkButton = nullptr;
    QLabel *m_checkSummary = nullptr;
    QTreeWidget *m_checkList = nullptr;
    QShortcut *m_checkCopy = nullptr; // Ctrl+C on the findings
    bool m_checkRunning = false;
    QThread *m_checkThread = nullptr; // the running check, waited for on closing
    QString m_checkGamePath; // the game folder the shown findings belong to
    QList<Kvelar::Finding> m_checkFindings; // the shown findings, rows by place
    QString m_treeRoot;      // system.ltx of the last analysis
    Kvelar::GameTreeCache m_trees;
    Kvelar::GameTreeCache m_tradeTrees;
    QList<Kvelar::TradeOffer> m_offers; // the sale list's rows
    // The count and probability fields as an entry's click showed them: a
    // field that differs at a save is the user's.
    QString m_shownCount, m_shownPercent;
    Kvelar::UndoStack m_undo;
    QShortcut *m_undoKey = nullptr;
};
