#pragma once

#include "analysis/StringTables.h"

#include <future>

#include "app/Page.h"
#include "editor/GameTreeCache.h"
#include "editor/TradeOffers.h"
#include "editor/WritePlan.h"

#include <QList>
#include <QSet>
#include <optional>

class QCheckBox;
class QLineEdit;
class QShortcut;

namespace Kvelar {
class GameTree;
}

// The page «Редактор»: trader and section choice, item inspection, putting
// items on sale and taking them off, saving item changes, undo, the viewer
// and the list search.
class EditorPage : public Page
{
public:
    EditorPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard);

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
    // The percentage shown for an offer without a probability, as the
    // analysed edition's engine reads it.
    QString missingPercent();
    void BitBtn8Click();
    void OnChange1();
    void OnChange2();

    // Both check-mark counters and their labels, as the lists really are.
    void syncCheckCounters();
    // The analysis clears the trader choice and the sale list.
    void clearTraderChoice();
    // An edition switch or an analysis: the trade files are read again.
    void forgetTrees();
    // After an analysis: the addon choice is offered where the tree is
    // read by DLTX rules, hidden elsewhere.
    void showAddonChoice();
    // The game's names of the catalogue's items, after an analysis; the
    // tables are read beside the analysis from its start.
    void startNames(const QString &root, int edition);
    void showNames();

private:
    std::shared_future<Kvelar::StringTables> m_pendingNames; // read since the analysis started
    QString m_pendingNamesRoot;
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
    // A save's offer: the count field, with `percent` (the probability the
    // user set) or else the offer's own probability; false when refused.
    bool saveOffer(const Kvelar::WriteChoice &choice, const QString &section, const QString &item,
                   const std::optional<QString> &percent,
                   QList<Kvelar::WritePlan> &done);
    // What the modder chose for a write: the analysed folder, the addon.
    Kvelar::WriteChoice writeChoice();
    // Carries a plan out, every file it writes kept for undo, and adds it
    // to `done`; a refusal is shown instead (false).
    bool carryOut(const Kvelar::WritePlan &plan, QList<Kvelar::WritePlan> &done);
    QList<Kvelar::CopiedOut> m_copiedOut; // since the last report
    // After the writes: the status bar says where they went, and a message
    // names a later file that hides one from the game.
    void reportWrites(const Kvelar::WriteChoice &choice, const QList<Kvelar::WritePlan> &itemPlans,
                      const QList<Kvelar::WritePlan> &offerPlans);
    // The chosen trader's offer set (none: taken off), planned.
    Kvelar::WritePlan planOffer(const Kvelar::WriteChoice &choice, const QString &section, const QString &item,
                                const std::optional<QString> &value);
    // The name typed beside the box: checked, kept in the settings file.
    void AddonNameChange();
    // The box: kept in the settings file.
    void AddonCheckChange();

    Kvelar::GameTreeCache m_tradeTrees;
    QList<Kvelar::TradeOffer> m_offers; // the sale list's rows
    // The count and probability fields as an entry's click showed them: a
    // field that differs at a save is the user's.
    QString m_shownCount, m_shownPercent;
    QShortcut *m_undoKey = nullptr;
    QCheckBox *m_addonCheck = nullptr; // «Сохранять в свой мод»
    QLineEdit *m_addonEdit = nullptr;  // the addon's name
};
