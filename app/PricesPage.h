#pragma once

#include "app/Page.h"
#include "editor/GameTreeCache.h"
#include "trade/Prices.h"

#include <QHash>
#include <QList>
#include <QStringList>

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace Kvelar {
class GameTree;
}

// The page «Цены»: what a trader of the settings pays and asks for each
// item, as the game computes it, at the branches of its condition lists
// the user picks; the economy rules' findings marked on their rows. It
// reads the trees the editor writes, so a change saved there shows here.
class PricesPage : public Page
{
public:
    PricesPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard);

    // The page is shown: the traders of the settings, the files as they are now.
    void PageShow();
    void TraderChange();
    void BranchChange();
    void FilterChange();
    // The slider's relation: its two columns, nothing else, recomputed.
    void RelationChange();
    void TableDoubleClick();
    void SaveCsvClick();
    // «У всех торговцев»: the chosen item as every trader of the settings
    // trades it, or back to the trader's list.
    void AcrossClick();
    // Another game folder or edition: nothing of the old one stays shown.
    void forgetPrices();

private:
    struct Trees
    {
        const Kvelar::GameTree *system = nullptr;
        const Kvelar::GameTree *trade = nullptr;
        int edition = 0;
        QString configFolder;
    };
    Trees trees();
    // Builds one combo box per condition list of the shown trader.
    void showLists(const Kvelar::TradeModel &model);
    void showPrices();
    void showRelation();
    const Kvelar::PriceRow *rowAt(int index) const;
    // Fills the table of one item across the traders.
    void showAcross(const QString &item);

    QWidget *m_page = nullptr;
    QComboBox *m_trader = nullptr;
    QComboBox *m_economy = nullptr;
    QLabel *m_economyLabel = nullptr;
    QWidget *m_listsBox = nullptr;
    QFormLayout *m_listsLayout = nullptr;
    QList<QPair<QString, QComboBox *>> m_lists; // [trader] key, its branches
    QString m_listsOf;                          // the values they were built from
    QLineEdit *m_filter = nullptr;
    class QCheckBox *m_allItems = nullptr; // also the items the trader neither buys, sells nor stocks
    QLabel *m_shownRows = nullptr;
    class QSpinBox *m_condition = nullptr;   // the item's condition, in per cent
    class QSlider *m_relation = nullptr;     // −1000…1000
    QLabel *m_relationText = nullptr;
    QPushButton *m_saveCsv = nullptr;
    QTreeWidget *m_table = nullptr;
    QPushButton *m_acrossButton = nullptr;
    QTreeWidget *m_across = nullptr; // one item, a row per trader
    QString m_acrossItem;
    QLabel *m_status = nullptr;
    Kvelar::GameTreeCache m_tradeTrees;
    Kvelar::PriceList m_prices;
    QHash<QString, QStringList> m_findings; // item (lower case): the economy findings' messages
    bool m_filling = false;
};
