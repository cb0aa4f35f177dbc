// The page «Цены»: a price list per trader, rebuilt from the files each
// time it is shown or a choice changes.
#include "app/PricesPage.h"
#include "analysis/StringTables.h"

#include "analysis/ModAnalysis.h"
#include "check/TradeEconomy.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Language.h"
#include "core/Platform.h"
#include "settings/SettingsModel.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

using namespace Kvelar;

namespace {

// The numbers work out as item 0, cost 1, buying 2 to 4, selling 5 to 7, stock 8 and Columns 9.
// Each group of three holds enemy, neutral and friend in that order, so BuyColumn + 1 is the
// neutral buying price. Code that loops up to StockColumn or Columns relies on this order.
enum Column { ItemColumn, CostColumn, BuyColumn, SellColumn = BuyColumn + 3, StockColumn = SellColumn + 3, Columns };
// The price table's last columns: what the game calls the item, and what
// the trader pays and asks at the relation of the slider.
constexpr int NameColumn = Columns;
// With NameColumn at 9 these two are 10 and 11, which makes twelve columns in the main table. The
// table across traders stops at Columns and has none of the three.
constexpr int BuyAtColumn = Columns + 1;
constexpr int SellAtColumn = Columns + 2;

// True for 1 to 7, 10 and 11. Stock is left out because its cell is text without a sort number, so
// PriceItem compares it as text.
bool isFigure(int column)
{
    return (column >= CostColumn && column < StockColumn) || column == BuyAtColumn || column == SellAtColumn;
}

// A relation as the slider shows it: "+500", "0", "−1000".
QString signedRelation(int relation)
{
    // The hyphen is replaced by the typographic minus sign, so the result is for display and does
    // not parse back into a number. Zero gets no sign.
    return relation > 0 ? u'+' + QString::number(relation) : QString::number(relation).replace(u'-', QChar(0x2212));
}

// A header of the slider's columns: "Покупает:\nпри +500".
QString relationHeader(bool buying, int relation)
{
    const QString at = signedRelation(relation);
    return buying ? QCoreApplication::translate("PricesPage", "Покупает:\nпри %1").arg(at)
                  : QCoreApplication::translate("PricesPage", "Продаёт:\nпри %1").arg(at);
}

// Anomaly's economy settings as its new-game menu names them.
QString economyName(int level)
{
    // A level without a name here is shown as its bare number, so a tree with other levels still
    // gets usable entries.
    switch (level) {
    case 1:
        return QCoreApplication::translate("PricesPage", "%1 — турист").arg(level);
    case 2:
        return QCoreApplication::translate("PricesPage", "%1 — мусорщик").arg(level);
    case 3:
        return QCoreApplication::translate("PricesPage", "%1 — выживальщик").arg(level);
    default:
        return QString::number(level);
    }
}

// Figures sort as numbers ("no figure" first), the rest as text.
class PriceItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Figures are read from Qt::UserRole and not from the cell, where a missing price is a dash.
    // The rows of the main table store -1 for it, which puts it before a price of 0. The
    // comparison is 64-bit because prices are unsigned 32-bit and could exceed an int.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (isFigure(column))
            return data(column, Qt::UserRole).toLongLong() < other.data(column, Qt::UserRole).toLongLong();
        return QTreeWidgetItem::operator<(other);
    }
};

// A branch as the combo box shows it: its condition, then its section.
QString branchText(const ConditionBranch &branch, bool fallback)
{
    // A branch without a condition is shown by its section alone, with no leading space. The
    // section name itself travels separately as the combo's item data, so this text can change
    // freely.
    QString text = branch.condition.isEmpty() ? branch.section : branch.condition + u' ' + branch.section;
    return fallback ? text + QCoreApplication::translate("PricesPage", "  (по умолчанию)") : text;
}

} // namespace

// Builds the page from top to bottom and connects the signals last, so setting ranges, values and
// header labels here runs no handler. The table stays empty until the tab is opened and PageShow
// runs.
PricesPage::PricesPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard)
    : Page(controls, platform, shared, std::move(guard))
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("PricesSheet"));
    ui->PageControl1->insertTab(ui->PageControl1->indexOf(ui->TabSheet2) + 1, m_page, QCoreApplication::translate("PricesPage", "Цены"));

    auto *layout = new QVBoxLayout(m_page);
    auto *top = new QHBoxLayout;
    m_trader = new QComboBox;
    m_trader->setObjectName(QStringLiteral("PricesTrader"));
    m_trader->setMinimumWidth(160);
    m_economy = new QComboBox;
    m_economy->setObjectName(QStringLiteral("PricesEconomy"));
    m_economyLabel = new QLabel(QCoreApplication::translate("PricesPage", "экономика"));
    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("PricesFilter"));
    m_filter->setPlaceholderText(QCoreApplication::translate("PricesPage", "Поиск предмета"));
    m_filter->setClearButtonEnabled(true);
    m_saveCsv = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogSaveButton),
                                QCoreApplication::translate("PricesPage", "Сохранить CSV..."));
    m_saveCsv->setObjectName(QStringLiteral("PricesSaveCsv"));
    m_saveCsv->setToolTip(QCoreApplication::translate("PricesPage", "Записать показанные строки в файл для таблиц"));
    top->addWidget(m_trader);
    top->addWidget(new QLabel(QCoreApplication::translate("PricesPage", "торговец")));
    top->addSpacing(8);
    top->addWidget(m_economy);
    top->addWidget(m_economyLabel);
    top->addStretch(1);
    m_acrossButton = new QPushButton(QCoreApplication::translate("PricesPage", "У всех торговцев"));
    m_acrossButton->setObjectName(QStringLiteral("PricesAcrossTraders"));
    m_acrossButton->setCheckable(true);
    m_acrossButton->setToolTip(QCoreApplication::translate("PricesPage", "Что платит и просит за выбранный предмет каждый торговец"));
    top->addWidget(m_acrossButton);
    top->addWidget(m_saveCsv);
    layout->addLayout(top);

    m_listsBox = new QWidget;
    m_listsBox->setObjectName(QStringLiteral("PricesLists"));
    // The form starts empty; showLists fills it with a row for each condition list the trader's
    // file has.
    m_listsLayout = new QFormLayout(m_listsBox);
    m_listsLayout->setContentsMargins(0, 0, 0, 0);
    m_listsLayout->setVerticalSpacing(2);
    layout->addWidget(m_listsBox);
    // A large tree lists thousands of items a trader never trades: those
    // are shown on demand.
    auto *filterRow = new QHBoxLayout;
    m_allItems = new QCheckBox(QCoreApplication::translate("PricesPage", "Все предметы"));
    m_allItems->setObjectName(QStringLiteral("PricesAllItems"));
    m_allItems->setToolTip(QCoreApplication::translate("PricesPage", "Показать и предметы, которые торговец не покупает, не продаёт и не завозит"));
    m_shownRows = new QLabel;
    m_shownRows->setObjectName(QStringLiteral("PricesShown"));
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_allItems);
    filterRow->addWidget(m_shownRows);
    layout->addLayout(filterRow);
    // The item's condition, and one relation of the player's choice beside
    // the three fixed ones.
    auto *termsRow = new QHBoxLayout;
    m_condition = new QSpinBox;
    m_condition->setObjectName(QStringLiteral("PricesCondition"));
    // Whole percents, which showPrices divides by 100 for the price calculation.
    m_condition->setRange(0, 100);
    m_condition->setValue(100);
    m_condition->setSuffix(QStringLiteral(" %"));
    m_condition->setToolTip(QCoreApplication::translate("PricesPage", "Состояние предмета: от него зависят обе цены"));
    m_relation = new QSlider(Qt::Horizontal);
    m_relation->setObjectName(QStringLiteral("PricesRelation"));
    m_relation->setRange(-1000, 1000);
    m_relation->setSingleStep(50);
    m_relation->setPageStep(250);
    m_relation->setTickPosition(QSlider::TicksBelow);
    m_relation->setTickInterval(500);
    m_relation->setValue(500);
    m_relation->setToolTip(QCoreApplication::translate("PricesPage", "Отношение торговца к игроку: от −1000 (враг) до +1000 (друг)"));
    m_relationText = new QLabel;
    m_relationText->setObjectName(QStringLiteral("PricesRelationValue"));
    // Wide enough for the longest text the slider can give, so the label does not change width
    // while the slider is dragged.
    m_relationText->setMinimumWidth(QFontMetrics(m_relationText->font()).horizontalAdvance(QStringLiteral("−1000")) + 4);
    m_relationText->setText(signedRelation(m_relation->value()));
    m_economy->hide(); // until a tree that prices as Anomaly does
    m_economyLabel->hide();
    termsRow->addWidget(new QLabel(QCoreApplication::translate("PricesPage", "Состояние:")));
    termsRow->addWidget(m_condition);
    termsRow->addSpacing(12);
    termsRow->addWidget(new QLabel(QCoreApplication::translate("PricesPage", "Отношение:")));
    termsRow->addWidget(m_relation, 1);
    termsRow->addWidget(m_relationText);
    layout->addLayout(termsRow);

    m_table = new QTreeWidget;
    m_table->setObjectName(QStringLiteral("PricesTable"));
    // SellAtColumn is the highest column number, 11, so this makes twelve; the labels below follow
    // the column numbers and not the order on screen.
    m_table->setColumnCount(SellAtColumn + 1);
    m_table->setHeaderLabels({QCoreApplication::translate("PricesPage", "Предмет"), QCoreApplication::translate("PricesPage", "Цена"), QCoreApplication::translate("PricesPage", "Покупает:\nвраг"),
                              QCoreApplication::translate("PricesPage", "Покупает:\nнейтрал"), QCoreApplication::translate("PricesPage", "Покупает:\nдруг"),
                              QCoreApplication::translate("PricesPage", "Продаёт:\nврагу"), QCoreApplication::translate("PricesPage", "Продаёт:\nнейтралу"),
                              QCoreApplication::translate("PricesPage", "Продаёт:\nдругу"), QCoreApplication::translate("PricesPage", "Запас"),
                              QCoreApplication::translate("PricesPage", "Название"), relationHeader(true, 500),
                              relationHeader(false, 500)});
    m_table->headerItem()->setToolTip(NameColumn, QCoreApplication::translate("PricesPage", "Как предмет называет игра"));
    // Shown beside the item and beside the fixed relations; the columns keep their numbers.
    m_table->header()->moveSection(NameColumn, ItemColumn + 1);
    // moveSection takes places on screen, yet a column number works as the source: the earlier
    // moves shift only sections to its left, so 10 and 11 still stand at their own places. The
    // screen order ends as 0, 9, 1, 2, 3, 4, 10, 5, 6, 7, 11, 8. Making these moves in another
    // order would need visualIndex for the source as well.
    m_table->header()->moveSection(BuyAtColumn, m_table->header()->visualIndex(SellColumn));
    m_table->header()->moveSection(SellAtColumn, m_table->header()->visualIndex(StockColumn));
    m_table->headerItem()->setToolTip(BuyAtColumn, QCoreApplication::translate("PricesPage", "Сколько торговец платит при отношении, выбранном ползунком"));
    m_table->headerItem()->setToolTip(SellAtColumn, QCoreApplication::translate("PricesPage", "Сколько торговец просит при отношении, выбранном ползунком"));
    m_table->headerItem()->setToolTip(BuyColumn, QCoreApplication::translate("PricesPage", "Сколько торговец платит игроку"));
    m_table->headerItem()->setToolTip(SellColumn, QCoreApplication::translate("PricesPage", "Сколько игрок платит торговцу"));
    m_table->headerItem()->setToolTip(StockColumn, QCoreApplication::translate("PricesPage", "Попыток завоза × вероятность"));
    m_table->setRootIsDecorated(false);
    m_table->setUniformRowHeights(true);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(-1, Qt::AscendingOrder); // the file's order until a header is clicked
    m_table->header()->setSortIndicatorShown(true);
    m_table->header()->resizeSection(ItemColumn, 150);
    m_table->header()->resizeSection(CostColumn, 48);
    for (int c = BuyColumn; c < StockColumn; ++c)
        m_table->header()->resizeSection(c, 56);
    layout->addWidget(m_table, 1);
    // Takes the place of the main table while the button is down. It has the same columns up to
    // the stock, with the trader's name where the item stood.
    m_across = new QTreeWidget;
    m_across->setObjectName(QStringLiteral("PricesAcross"));
    m_across->setColumnCount(Columns);
    QStringList acrossHeaders;
    for (int c = 0; c < Columns; ++c)
        acrossHeaders.append(m_table->headerItem()->text(c));
    acrossHeaders[ItemColumn] = QCoreApplication::translate("PricesPage", "Торговец");
    m_across->setHeaderLabels(acrossHeaders);
    m_across->setRootIsDecorated(false);
    m_across->setSortingEnabled(true);
    m_across->header()->resizeSection(ItemColumn, 150);
    m_across->header()->resizeSection(CostColumn, 48);
    for (int c = BuyColumn; c < StockColumn; ++c)
        m_across->header()->resizeSection(c, 56);
    // No header is cut, whatever the font and the scale: each column at
    // least as wide as its longest header line.
    for (QTreeWidget *table : {m_table, m_across}) {
        // Headers may have two lines, so each line is measured by itself and the longest one
        // counts. Sections are only widened here: the 56 pixels set above remain wherever they are
        // enough.
        const QFontMetrics metrics(table->header()->font());
        for (int c = 0; c < table->columnCount(); ++c) {
            int wide = 0;
            for (const QString &line : table->headerItem()->text(c).split(QLatin1Char('\n')))
                wide = std::max(wide, metrics.horizontalAdvance(line));
            const int needed = wide + table->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, table->header()) * 2 + 18;
            if (table->header()->sectionSize(c) < needed)
                table->header()->resizeSection(c, needed);
        }
        table->header()->setSectionResizeMode(QHeaderView::Interactive);
    }
    m_across->hide();
    layout->addWidget(m_across, 1);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("PricesStatus"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_status);

    // The signal comes for every change of tab, so the index is checked before the prices are
    // worked out. It is connected by hand because bind passes no argument to the handler; guarded
    // gives the same protection from errors.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        if (ui->PageControl1->widget(index) == m_page)
            guarded([this] { PageShow(); });
    });
    bind(m_trader, &QComboBox::currentIndexChanged, &PricesPage::TraderChange);
    bind(m_economy, &QComboBox::currentIndexChanged, &PricesPage::BranchChange);
    bind(m_allItems, &QCheckBox::toggled, &PricesPage::FilterChange);
    bind(m_condition, &QSpinBox::valueChanged, &PricesPage::BranchChange);
    bind(m_relation, &QSlider::valueChanged, &PricesPage::RelationChange);
    bind(m_filter, &QLineEdit::textChanged, &PricesPage::FilterChange);
    bind(m_table, &QTreeWidget::itemDoubleClicked, &PricesPage::TableDoubleClick);
    bind(m_saveCsv, &QPushButton::clicked, &PricesPage::SaveCsvClick);
    // Uses clicked and not toggled: AcrossClick may release the button itself, and setChecked
    // would then call the handler again.
    bind(m_acrossButton, &QPushButton::clicked, &PricesPage::AcrossClick);
}

// Gathers what a price needs: the edition, the config folder, the system tree and the chosen
// trader's tree. Either tree can be null: the system one when there is neither an analysis nor a
// game path, the trade one when there is no system tree or no valid trader. Callers have to test
// them before use.
PricesPage::Trees PricesPage::trees()
{
    Trees t;
    // The tree of the last analysis, as the editor reads it; before one,
    // that of the game folder and edition chosen.
    t.edition = m_treeRoot.isEmpty() ? ui->RadioGroup1->itemIndex() : m_analysisEdition;
    const QString root = m_treeRoot.isEmpty()
                           ? nativeGamePath(m_state.GamePath + ModAnalysis::ConfigFolder(t.edition) + Texts::SystemLtx)
                           : m_treeRoot;
    t.configFolder = QFileInfo(root).absolutePath();
    t.system = m_state.GamePath.isEmpty() && m_treeRoot.isEmpty() ? nullptr
                                                                  : m_trees.tree(root, quotedValuesOf(t.edition));
    // The combo gives -1 when it is empty, and it may have been filled before the settings lost a
    // trader, so the index is checked against the current count.
    const int trader = m_trader->currentIndex();
    if (t.system && trader >= 0 && trader < m_state.TraderCount)
        t.trade = m_tradeTrees.tree(nativeGamePath(traderFileIn(m_state.GamePath, m_state.Traders[size_t(trader)].TraderPath)), quotedValuesOf(t.edition));
    return t;
}

void PricesPage::PageShow()
{
    // The settings' traders, the shown one kept where it still is.
    const QString shown = m_trader->currentText();
    QStringList names;
    for (int i = 0; i < m_state.TraderCount; ++i)
        names.append(m_state.Traders[size_t(i)].TraderName);
    // Clearing and filling the combo emit index changes. With this flag set TraderChange ignores
    // them, and the prices are worked out once, below, instead of at each step.
    m_filling = true;
    m_trader->clear();
    m_trader->addItems(names);
    // A trader who is gone gives -1, raised to 0 to select the first one. With no traders at all,
    // index 0 does not exist and the combo stays at -1.
    m_trader->setCurrentIndex(std::max<qsizetype>(0, names.indexOf(shown)));
    m_filling = false;
    showPrices();
}

void PricesPage::TraderChange()
{
    if (!m_filling)
        showPrices();
}

// Serves the condition lists, the economy levels and the item's condition alike: any of them
// changes the prices themselves, so the whole table is worked out again. The relation slider does
// not come here, as it touches two columns only.
void PricesPage::BranchChange()
{
    if (!m_filling)
        showPrices();
}

// Rebuilds the row of branch combos when the trader's lists differ from those on show. It runs
// inside showPrices, before the chosen branches are read from the combos.
void PricesPage::showLists(const TradeModel &model)
{
    QString values;
    QList<ConditionList> lists;
    for (const char *key : TradeListKeys) {
        ConditionList list = model.list(key);
        if (!list.found)
            continue;
        // The keys and values joined as text identify the lists on show.
        values += list.key + u'=' + list.value + u'\n';
        lists.append(list);
    }
    // A change of branch leaves the lists as they were, so the combos stay. This keeps the user's
    // choices, and it keeps the combo whose signal is being handled from being deleted under it.
    if (values == m_listsOf)
        return;
    m_listsOf = values;
    m_filling = true;
    // removeRow deletes the label and the combo of the row. The pointers in m_lists are dead from
    // then on, which is why that list is emptied before anything reads it.
    while (m_listsLayout->rowCount() > 0)
        m_listsLayout->removeRow(0);
    m_lists.clear();
    for (const ConditionList &list : std::as_const(lists)) {
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("PricesList_") + list.key);
        // The width follows a fixed number of characters, so a long condition does not stretch the
        // window; the full condition is in the entry's tooltip.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(40);
        for (qsizetype i = 0; i < list.branches.size(); ++i) {
            // The section goes in as item data, and showPrices reads it from there as the chosen
            // branch. The entry at the list's fallback index is marked as the default and selected
            // below.
            combo->addItem(branchText(list.branches[i], i == list.fallback), list.branches[i].section);
            combo->setItemData(int(i), list.branches[i].condition, Qt::ToolTipRole);
        }
        combo->setCurrentIndex(list.fallback);
        combo->setToolTip(QStringLiteral("%1:%2").arg(QDir::toNativeSeparators(list.file)).arg(list.line));
        // Connected after the entries and the default are set, so filling the combo does not start
        // another price calculation.
        bind(combo, &QComboBox::currentIndexChanged, &PricesPage::BranchChange);
        m_listsLayout->addRow(list.key, combo);
        m_lists.append({list.key, combo});
    }
    m_filling = false;
}

// Clears the old results first, so a way out through a missing tree leaves an empty table and a
// message. Otherwise it goes from the trees to the condition lists, the economy levels, the
// collected choices, the prices and the findings, and then to the rows. The order matters: the
// choices are read from combos that the earlier steps may have rebuilt.
void PricesPage::showPrices()
{
    m_table->clear();
    m_prices = {};
    m_findings.clear();
    const Trees t = trees();
    if (!t.system) {
        m_status->setText(m_state.GamePath.isEmpty() ? QCoreApplication::translate("PricesPage", "Укажите папку игры на странице «Настройка».")
                                                     : Texts::FileOpenError() + Texts::SystemLtx);
        return;
    }
    if (!t.trade) {
        // No branches of another trader's lists stay on show.
        m_filling = true;
        while (m_listsLayout->rowCount() > 0)
            m_listsLayout->removeRow(0);
        m_lists.clear();
        // Without this, going back to the trader shown before would match the remembered text, and
        // showLists would return early with no combos on the page.
        m_listsOf.clear();
        m_economy->hide();
        m_economyLabel->hide();
        m_filling = false;
        m_status->setText(m_trader->count() ? Texts::FileOpenError() + QDir::toNativeSeparators(traderFileIn(m_state.GamePath, m_state.Traders[size_t(std::max(0, m_trader->currentIndex()))].TraderPath))
                                            : QCoreApplication::translate("PricesPage", "Добавьте торговцев на странице «Настройка»."));
        return;
    }
    const TradeModel model(*t.trade, *t.system, t.edition);
    showLists(model);

    // The economy levels, where the tree prices as Anomaly does.
    const QList<int> levels = model.rules() == PriceRules::Anomaly ? economyLevels(t.configFolder, quotedValuesOf(t.edition))
                                                                   : QList<int>();
    // The first entry means no economy setting, so a level stands one place further down in the
    // combo than in the list of levels.
    QStringList levelTexts{QCoreApplication::translate("PricesPage", "нет")};
    for (const int level : levels)
        levelTexts.append(economyName(level));
    QStringList shownLevels;
    for (int i = 0; i < m_economy->count(); ++i)
        shownLevels.append(m_economy->itemText(i));
    // Refilling would throw the combo back to its first entry, so it is done only when the texts
    // differ. A recalculation for the same tree keeps the chosen level.
    if (shownLevels != levelTexts) {
        m_filling = true;
        m_economy->clear();
        m_economy->addItems(levelTexts);
        m_filling = false;
    }
    m_economy->setVisible(!levels.isEmpty());
    m_economyLabel->setVisible(!levels.isEmpty());

    PriceChoice choice;
    // A setting of 75 % becomes 0.75.
    choice.condition = float(m_condition->value()) / 100.f;
    // Hands each combo's section to the matching field of the choice. A list the trader's file
    // does not have gets no combo, and its field stays at its default.
    for (const auto &[key, combo] : std::as_const(m_lists)) {
        const QString section = combo->currentData().toString();
        if (key == QLatin1String("buy_condition"))
            choice.buy = section;
        else if (key == QLatin1String("sell_condition"))
            choice.sell = section;
        else if (key == QLatin1String("buy_supplies"))
            choice.supplies = section;
        else if (key == QLatin1String("discounts"))
            choice.discount = section;
        else if (key == QLatin1String("buy_item_condition_factor"))
            choice.conditionFactor = section;
        else if (key == QLatin1String("buy_item_exponent"))
            choice.buyExponent = section;
        else if (key == QLatin1String("sell_item_exponent"))
            choice.sellExponent = section;
    }
    // Entry 0 is "none" and leaves the economy unset. Entry 2 stands for levels[1], hence the
    // subtraction.
    if (m_economy->currentIndex() > 0)
        choice.economy = economyLevel(t.configFolder, levels.value(m_economy->currentIndex() - 1), quotedValuesOf(t.edition));
    m_prices = priceList(model, choice);

    const QString traderFile = t.trade->files().value(0);
    // Findings are gathered per item so that a row can show them as a warning. Names are lowered
    // here and again at the lookup, so letter case does not matter; findings that name no item are
    // passed over.
    for (const EconomyFinding &f : economyFindings(*t.system, {{traderFile, t.trade}}, t.edition)) {
        if (!f.item.isEmpty())
            m_findings[f.item.toLower()].append(f.finding.message);
    }

    const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(m_prices.rows.size());
    QStringList names;
    if (m_stringTables) {
        QStringList items;
        for (const PriceRow &row : std::as_const(m_prices.rows))
            items.append(row.item);
        // One call for the whole list; the loop below takes names[i] for row i, so both have to
        // keep the same order and length.
        names = m_stringTables->namesOf(*t.system, items);
    }
    for (qsizetype i = 0; i < m_prices.rows.size(); ++i) {
        const PriceRow &row = m_prices.rows[i];
        auto *item = new PriceItem;
        const QStringList cells = priceCells(row, m_prices.suppliesSection);
        // A lone "-" from priceCells means no figure and is shown as a long dash. Cells beyond the
        // end of the list come out empty.
        for (int c = 0; c < Columns; ++c)
            item->setText(c, cells.value(c) == QLatin1String("-") ? QStringLiteral("—") : cells.value(c));
        if (m_stringTables)
            item->setText(NameColumn, names[i]);
        item->setData(ItemColumn, Qt::UserRole, int(i)); // its place in m_prices
        // The cell's text is for reading, the number under Qt::UserRole for sorting. The same -1
        // stands for a missing cost, buying or selling price, below any real figure.
        item->setData(CostColumn, Qt::UserRole, row.cost ? qint64(*row.cost) : -1);
        for (int c = 0; c < 3; ++c) {
            item->setData(BuyColumn + c, Qt::UserRole, row.buy ? qint64((*row.buy)[size_t(c)]) : -1);
            item->setData(SellColumn + c, Qt::UserRole, row.sell ? qint64((*row.sell)[size_t(c)]) : -1);
        }
        for (int c = CostColumn; c < StockColumn; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        const QStringList found = m_findings.value(row.item.toLower());
        if (!found.isEmpty()) {
            item->setIcon(ItemColumn, warning);
            for (int c = 0; c < Columns; ++c)
                item->setToolTip(c, found.join(QLatin1Char('\n')));
        }
        rows.append(item);
    }
    // Rows are added and completed with sorting off, and turning it on again sorts them once by
    // the current header. showRelation has to come in between, because its two columns may be the
    // ones sorted by.
    m_table->setSortingEnabled(false);
    m_table->addTopLevelItems(rows);
    showRelation();
    m_table->setSortingEnabled(true);
    // The new rows come in visible, so the filter is applied again to hide what the search text
    // and the checkbox exclude, and to refresh the count.
    FilterChange();
    // Keeps the view across traders in step when the page is rebuilt while it is open.
    if (m_acrossButton->isChecked())
        showAcross(m_acrossItem);
    m_status->setText(QCoreApplication::translate("PricesPage", "Покупка: [%1]   продажа: [%2]   запас: %3   предметов: %4")
                          .arg(m_prices.buySection, m_prices.sellSection,
                               m_prices.suppliesSection.isEmpty() ? QCoreApplication::translate("PricesPage", "нет")
                                                                  : u'[' + m_prices.suppliesSection + u']')
                          .arg(m_prices.rows.size()));
}

// Only the two relation columns are refilled, from the prices already worked out. Sorting is off
// meanwhile: a new figure in the sorted column would move its row, and the loop by position could
// then skip one row and visit another twice.
void PricesPage::RelationChange()
{
    const bool sorted = m_table->isSortingEnabled();
    m_table->setSortingEnabled(false);
    showRelation();
    m_table->setSortingEnabled(sorted);
}

// Writes the headers and figures for the slider's relation. It walks rows by position, so callers
// have to turn sorting off first, as showPrices and RelationChange do.
void PricesPage::showRelation()
{
    const int relation = m_relation->value();
    m_relationText->setText(signedRelation(relation));
    m_table->headerItem()->setText(BuyAtColumn, relationHeader(true, relation));
    m_table->headerItem()->setText(SellAtColumn, relationHeader(false, relation));
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_table->topLevelItem(i);
        const PriceRow *row = rowAt(item->data(ItemColumn, Qt::UserRole).toInt());
        if (!row)
            continue;
        for (const bool buying : {true, false}) {
            const int column = buying ? BuyAtColumn : SellAtColumn;
            // Uses the terms stored with the prices, so the two columns rest on the same branches
            // and condition as the fixed ones. A side the item is not traded on gives no price,
            // shown as a dash and sorted as -1.
            const std::optional<quint32> price = rowPriceAt(*row, m_prices.terms, relation, buying);
            item->setText(column, price ? QString::number(*price) : QStringLiteral("—"));
            item->setData(column, Qt::UserRole, price ? qint64(*price) : -1);
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

// Hides rows instead of removing them, so their indices into m_prices stay good and clearing the
// search brings them back at once. Both tests must pass: an item the trader does not deal in stays
// hidden even if the text matches, unless all items are asked for.
void PricesPage::FilterChange()
{
    const QString text = m_filter->text().trimmed();
    int shown = 0;
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_table->topLevelItem(i);
        const PriceRow &price = m_prices.rows.value(row->data(ItemColumn, Qt::UserRole).toInt());
        // One of the three is enough: a buying price, a selling price or a stock entry.
        const bool traded = price.buy || price.sell || !price.stock.isEmpty();
        // By section or by what the game calls the item.
        const bool hidden = (!m_allItems->isChecked() && !traded)
                            || (!text.isEmpty() && !row->text(ItemColumn).contains(text, Qt::CaseInsensitive)
                                && !row->text(NameColumn).contains(text, Qt::CaseInsensitive));
        row->setHidden(hidden);
        shown += hidden ? 0 : 1;
    }
    m_shownRows->setText(QCoreApplication::translate("PricesPage", "%1 из %2").arg(shown).arg(m_table->topLevelItemCount()));
}

// Empties both tables and the cached trade trees without working anything out. The prices come
// back when the page is next shown or a choice changes, read from the files again.
void PricesPage::forgetPrices()
{
    m_table->clear();
    m_across->clear();
    m_prices = {};
    m_findings.clear();
    m_tradeTrees.clear();
    m_status->setText(QString());
}

// Switches between the price table and one item's prices at all traders. Which item that is gets
// settled before the tables are swapped, so without one the button is released and the main table
// stays.
void PricesPage::AcrossClick()
{
    if (!m_acrossButton->isChecked()) {
        m_across->hide();
        m_table->show();
        return;
    }
    // The chosen row's item, else the one row the filter leaves.
    QString item;
    // A current row that the filter has hidden does not count, as the user cannot see what would
    // be compared.
    if (const QTreeWidgetItem *current = m_table->currentItem(); current && !current->isHidden())
        item = current->text(ItemColumn);
    QStringList shown;
    // Runs only while no item has been found. The names of the visible rows are collected so that
    // a search leaving one row needs no click, while two or more leave the choice open.
    for (int i = 0; i < m_table->topLevelItemCount() && item.isEmpty(); ++i) {
        if (!m_table->topLevelItem(i)->isHidden())
            shown.append(m_table->topLevelItem(i)->text(ItemColumn));
    }
    if (item.isEmpty() && shown.size() == 1)
        item = shown.first();
    if (item.isEmpty()) {
        m_acrossButton->setChecked(false);
        m_status->setText(QCoreApplication::translate("PricesPage", "Выберите предмет в таблице."));
        return;
    }
    // Remembered so that showPrices can fill this view again without a current row, which clearing
    // the table takes away.
    m_acrossItem = item;
    m_table->hide();
    m_across->show();
    showAcross(item);
}

// Loads the file of each trader in the settings and adds a row for each, also when the file cannot
// be read or the item is not traded there. The files, the trees and the traders are matched by
// index, so none may be left out along the way.
void PricesPage::showAcross(const QString &item)
{
    m_across->clear();
    const Trees t = trees();
    if (!t.system)
        return;
    QStringList files;
    for (int i = 0; i < m_state.TraderCount; ++i)
        files.append(nativeGamePath(traderFileIn(m_state.GamePath, m_state.Traders[size_t(i)].TraderPath)));
    // The trade files are read by the same kind of rules as the system tree, so an addon's changes
    // count in both or in neither.
    const std::vector<GameTree> tradeTrees =
        loadTradeTrees(files, t.system->rules() == TreeRules::Dltx ? RulesChoice::Dltx : RulesChoice::Vanilla, quotedValuesOf(t.edition));
    // One set of item data, shared by the models of all traders instead of being built again for
    // each.
    const auto items = std::make_shared<TradeItems>(*t.system);
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < int(tradeTrees.size()); ++i) {
        auto *row = new PriceItem;
        row->setText(ItemColumn, m_state.Traders[size_t(i)].TraderName);
        row->setToolTip(ItemColumn, QDir::toNativeSeparators(files[i]));
        std::optional<PriceRow> priced;
        QString supplies;
        // A file that loads but has no [trader] section is reported like one that does not open.
        if (tradeTrees[size_t(i)].ok() && tradeTrees[size_t(i)].section(QStringLiteral("trader"))) {
            const TradeModel model(tradeTrees[size_t(i)], *t.system, t.edition, items);
            // The empty choice takes each trader's default branches: the branches, condition and
            // economy chosen above belong to the trader of the main table and are not carried
            // over.
            const PriceList list = priceList(model, {});
            priced = itemRow(model, list, item);
            supplies = list.suppliesSection;
        } else {
            row->setText(CostColumn, Texts::FileOpenError().trimmed());
        }
        if (priced) {
            const QStringList cells = priceCells(*priced, supplies);
            for (int c = CostColumn; c < Columns; ++c)
                row->setText(c, cells.value(c) == QLatin1String("-") ? QStringLiteral("—") : cells.value(c));
            row->setData(CostColumn, Qt::UserRole, priced->cost ? qint64(*priced->cost) : -1);
            for (int c = 0; c < 3; ++c) {
                row->setData(BuyColumn + c, Qt::UserRole, priced->buy ? qint64((*priced->buy)[size_t(c)]) : -1);
                row->setData(SellColumn + c, Qt::UserRole, priced->sell ? qint64((*priced->sell)[size_t(c)]) : -1);
            }
        } else if (row->text(CostColumn).isEmpty()) {
            // Reached only if the cost cell is still empty, so the error text put there for an
            // unreadable file is not overwritten by dashes.
            for (int c = CostColumn; c < StockColumn; ++c)
                row->setText(c, QStringLiteral("—"));
        }
        for (int c = CostColumn; c < StockColumn; ++c)
            row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row);
    }
    m_across->addTopLevelItems(rows);
    m_status->setText(QCoreApplication::translate("PricesPage", "«%1» у всех торговцев, по их ветвям по умолчанию").arg(item));
}

// Gives null for an index outside the current prices. The pointer leads into m_prices and is good
// until showPrices or forgetPrices replaces them, so it must not be kept between calls.
const PriceRow *PricesPage::rowAt(int index) const
{
    return index >= 0 && index < m_prices.rows.size() ? &m_prices.rows[index] : nullptr;
}

void PricesPage::TableDoubleClick()
{
    const QTreeWidgetItem *item = m_table->currentItem();
    const PriceRow *row = item ? rowAt(item->data(ItemColumn, Qt::UserRole).toInt()) : nullptr;
    if (!row)
        return;
    // The line behind the figure clicked: a buy or sell factor, the supply
    // line, the item's own cost; for the item, the factor that prices it.
    const int column = m_table->currentColumn();
    QString file;
    int line = 0;
    // The trees are fetched only for a click on the cost, because the other figures carry their
    // file and line in the row itself.
    const Trees t = column == CostColumn ? trees() : Trees();
    const EffectiveValue cost = t.system ? t.system->value(row->item, Texts::Cost) : EffectiveValue();
    // A cost that is not found falls through to the factors below, as a stock cell without entries
    // does.
    if (cost.found) {
        file = t.system->files().value(cost.file);
        line = cost.line;
    } else if (column == StockColumn && !row->stock.isEmpty()) {
        file = row->stock.first().file;
        line = row->stock.first().line;
    } else {
        // Columns 2 to 4 and 10 lead to the buying factor; 5 to 7 and 11 to the selling one.
        // Stock, 8, is counted with selling for the case that it has no line of its own. The item,
        // its name and a cost not found take the buying factor, unless that is a mere default;
        // then the selling one is used.
        const bool buyColumn = (column >= BuyColumn && column < SellColumn) || column == BuyAtColumn;
        const bool sellColumn = (column >= SellColumn && column <= StockColumn) || column == SellAtColumn;
        const bool sell = sellColumn || (!buyColumn && row->buyFactor.kind == TradeFactor::Defaults);
        const PriceFactor &factor = sell ? row->sellFactor : row->buyFactor;
        file = factor.filePath();
        line = factor.line;
    }
    // A factor that comes from no file has no line to open, so the click does nothing.
    if (file.isEmpty())
        return;
    m_status->setText(QCoreApplication::translate("PricesPage", "%1, строка %2").arg(withGameOrigin(QDir::toNativeSeparators(file), file)).arg(line));
    if (!openAtLine(file, line))
        m_platform.showError(QCoreApplication::translate("PricesPage", "Не могу запустить %1!").arg(m_platform.viewerName()));
}

// Collects the visible rows in their present order, asks for a file and writes them with the
// supply section in use.
void PricesPage::SaveCsvClick()
{
    // What the table shows, in its order.
    QList<PriceRow> shown;
    for (int i = 0; i < m_table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_table->topLevelItem(i);
        // The row is reached through the stored index and not through i, because a sorted table no
        // longer follows the order of m_prices.
        if (const PriceRow *row = rowAt(item->data(ItemColumn, Qt::UserRole).toInt()); row && !item->isHidden())
            shown.append(*row);
    }
    OpenFileRequest request;
    request.filter = QStringLiteral("CSV (*.csv)|*.csv");
    request.title = QCoreApplication::translate("PricesPage", "Сохранить CSV");
    // The trader's name proposed, in the game folder.
    const int trader = m_trader->currentIndex();
    const QString traderFile = trader >= 0 ? traderFileIn(m_state.GamePath, m_state.Traders[size_t(trader)].TraderPath) : QString();
    // A full path goes in, the game folder with a proposed file name: a trader file trade_a.ltx
    // proposes trade_a.csv. With no trader chosen the name is prices.csv.
    request.initialDir = joinGamePath(nativeGamePath(m_state.GamePath),
                                      (traderFile.isEmpty() ? QStringLiteral("prices") : QFileInfo(nativeGamePath(traderFile)).completeBaseName())
                                          + QStringLiteral(".csv"));
    const std::optional<QString> path = m_platform.saveFile(request);
    // No path means the dialog was cancelled, which is not an error and leaves the status line as
    // it was.
    if (!path)
        return;
    // The list separator a spreadsheet of the window's language expects:
    // a Russian one reads ',' as the decimal mark.
    const QChar separator = currentLanguage() == Language::Russian ? u';' : u',';
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves an existing file as it was. The steps are joined so that the first failure skips the
    // rest and shows one message.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(priceCsv(shown, m_prices.suppliesSection, separator).toUtf8()) < 0
        || !file.commit()) {
        m_platform.showError(Texts::FileOpenError() + QDir::toNativeSeparators(*path));
        return;
    }
    m_status->setText(QCoreApplication::translate("PricesPage", "Записано: %1").arg(QDir::toNativeSeparators(*path)));
}
