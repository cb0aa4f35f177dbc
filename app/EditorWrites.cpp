// The editor's writes: putting items on sale and taking them off, saving
// an item's changes and the offers', each through one write plan, and undo.
#include "app/EditorPage.h"
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Platform.h"
#include "core/TIniFile.h"
#include "editor/ItemValues.h"
#include "editor/SupplyValue.h"
#include "editor/TraderModel.h"
#include "editor/TradeOffers.h"
#include "editor/WritePlan.h"
#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <optional>

using namespace Kvelar;

namespace {

const QString kNoTrader = QCoreApplication::translate("EditorPage", "Не выбран торговец!");

} // namespace

WriteChoice EditorPage::writeChoice()
{
    WriteChoice choice;
    choice.gameFolder = m_analysedGame;
    // A tree read before the folder or the edition was changed is no
    // ground to write on.
    choice.analysisCurrent = !m_treeRoot.isEmpty() && !m_analysisRunning && m_analysedGame == gameFolderOf(m_state.GamePath)
                             && m_analysisEdition == ui->RadioGroup1->itemIndex();
    const GameTree *tree = choice.analysisCurrent ? currentTree() : nullptr;
    choice.rules = tree ? tree->rules() : TreeRules::Vanilla;
    choice.systemRoot = m_treeRoot;
    choice.addonOn = !m_addonCheck->isHidden() && m_addonCheck->isChecked();
    // A name typed and not yet confirmed counts as the one to use.
    if (choice.addonOn && m_addonEdit->text().trimmed() != m_addonName)
        AddonNameChange();
    choice.addonName = m_addonName;
    return choice;
}

bool EditorPage::carryOut(const WritePlan &plan, QList<WritePlan> &done)
{
    if (plan.refused()) {
        m_platform.showInformation(plan.refusal);
        return false;
    }
    m_copiedOut += applyPlan(plan, [this](const QString &path) { m_undo.touch(path); });
    if (!plan.writes.isEmpty())
        done.append(plan);
    return true;
}

void EditorPage::reportWrites(const WriteChoice &choice, const QList<WritePlan> &itemPlans, const QList<WritePlan> &offerPlans)
{
    WritePlan all;
    for (const WritePlan &plan : itemPlans + offerPlans)
        all.append(plan);
    const QList<CopiedOut> copied = std::exchange(m_copiedOut, {});
    if (all.writes.isEmpty())
        return;
    QString summary = planSummary(all, m_analysedGame);
    if (!copied.isEmpty())
        summary += QStringLiteral("; ") + copiedOutText(copied, m_analysedGame);
    ui->StatusBar1->setSimpleText(summary);
    QList<HiddenChange> hidden;
    m_trees.clear();
    if (const GameTree *tree = currentTree()) {
        for (const WritePlan &plan : itemPlans)
            hidden += hiddenChanges(plan, *tree, choice);
    }
    m_tradeTrees.clear();
    if (const GameTree *trade = currentTradeTree()) {
        for (const WritePlan &plan : offerPlans)
            hidden += hiddenChanges(plan, *trade, choice);
    }
    if (!hidden.isEmpty())
        m_platform.showInformation(hiddenMessage(hidden));
}

WritePlan EditorPage::planOffer(const WriteChoice &choice, const QString &section, const QString &item,
                                const std::optional<QString> &value)
{
    const GameTree *tree = currentTradeTree();
    if (!tree || !tree->ok())
        return WritePlan::refuse(Texts::FileOpenError() + QDir::toNativeSeparators(currentTraderFile()));
    return planOfferSave(*tree, choice, section, item, value);
}

void EditorPage::BitBtn4Click()
{
    TCheckListBox *catalogue = ui->CheckListBox1;
    TCheckListBox *sale = ui->CheckListBox2;
    if (sale->count() == 0 || ui->ComboBoxEx2->currentIndex() < 0 || !m_state.TraderIni) {
        m_platform.showInformation(kNoTrader);
        return;
    }
    // Counters and labels stay true however the walk ends, and the list
    // shows what the files hold.
    const auto sync = qScopeGuard([this, found = ui->Label6->text()] {
        refreshOffers();
        ui->Label6->setCaption(found); // the add does not count the list again
        syncCheckCounters();
    });
    const QString section = ui->ComboBoxEx2->currentText();
    QStringList checked;
    for (int i = 0; i < catalogue->count(); ++i) {
        if (catalogue->isChecked(i))
            checked.append(catalogue->itemText(i));
    }
    QStringList offers = newOffers(checked, sale->texts());
    m_undo.begin(QCoreApplication::translate("EditorPage", "добавление в продажу"), m_state.AddedCount);
    const auto record = qScopeGuard([this] { m_undo.commit(); });
    QList<WritePlan> done;
    const WriteChoice choice = writeChoice();
    const auto report = qScopeGuard([this, &done, &choice] { reportWrites(choice, {}, done); });
    std::optional<QString> value; // the same for every new offer
    for (int i = 0; i < catalogue->count(); ++i) {
        if (!catalogue->isChecked(i))
            continue;
        const QString item = catalogue->itemText(i);
        if (!offers.isEmpty() && offers.front() == item) {
            offers.removeFirst();
            if (!value)
                value = SupplyValueText();
            // Where the game reads it: a mod file that takes the item off
            // gets the offer in place of its `!item`. A refusal stops the
            // walk, the entries left checked.
            if (!carryOut(planOffer(choice, section, item, *value), done))
                return;
            m_tradeTrees.clear();
            ++m_state.AddedCount;
            ui->Label17->setCaption(QString::number(m_state.AddedCount));
        }
        catalogue->setChecked(i, false);
    }
}

void EditorPage::BitBtn5Click()
{
    TCheckListBox *sale = ui->CheckListBox2;
    const int n = sale->count();
    if (n == 0) {
        syncCheckCounters();
        return;
    }
    if (ui->ComboBoxEx2->currentIndex() < 0 || !m_state.TraderIni) {
        m_platform.showInformation(kNoTrader);
        return;
    }
    const QString section = ui->ComboBoxEx2->currentText();
    // Offers a parent gives cannot be taken off here: they stay, checked,
    // and one message says why.
    QStringList refusals;
    QList<bool> checked;
    const GameTree *tree = currentTradeTree();
    for (int row = 0; row < n; ++row) {
        bool on = sale->isChecked(row);
        if (on && tree && tree->section(section)) {
            if (const auto refused = offerRemovalRefused(*tree, section, sale->itemText(row))) {
                refusals.append(*refused);
                on = false;
            }
        }
        checked.append(on);
    }
    const auto sync = qScopeGuard([this, refusals] {
        refreshOffers();
        syncCheckCounters();
        if (!refusals.isEmpty())
            m_platform.showInformation(refusals.join(QLatin1Char('\n')));
    });
    const Removal removal = removalSteps(checked);
    m_undo.begin(QCoreApplication::translate("EditorPage", "снятие с продажи"), m_state.AddedCount);
    const auto record = qScopeGuard([this] { m_undo.commit(); });
    QList<WritePlan> done;
    const WriteChoice choice = writeChoice();
    const auto report = qScopeGuard([this, &done, &choice] { reportWrites(choice, {}, done); });
    for (int pos : removal.positions) {
        const QString item = sale->itemText(pos);
        // Planned on the files as they are after each write: the lines
        // below a deleted one move up.
        if (!carryOut(planOffer(choice, section, item, std::nullopt), done))
            return;
        m_tradeTrees.clear();
        sale->removeEntry(pos);
        ui->Label6->setCaption(QString::number(sale->count()));
    }
    if (removal.emptied)
        ui->BitBtn5->setEnabled(false);
}

void EditorPage::BitBtn9Click()
{
    const bool saleActive = m_state.ActiveList == 0;
    TCheckListBox *list = saleActive ? ui->CheckListBox2 : ui->CheckListBox1;
    const int target = list->itemIndex();
    if (target < 0)
        return;
    // Worked out from the lists as they are now, so that an offer added or
    // removed since the last click cannot send values to another item's file.
    if (saleActive)
        MatchSaleItemFiles();
    const auto definingFile = [&](int row) {
        return saleActive ? m_state.SaleItemFiles.value(row) : m_state.ItemCatalogue[size_t(row)].IFName;
    };

    const ItemFields fields{ui->Edit7->text(), ui->Edit8->text(), ui->CheckBox1->isChecked(), m_state.SlotEdited,
                           m_state.QuestEdited, m_state.PriceEdited};
    if (!isValidPrice(fields.price)) {
        m_platform.showError(QCoreApplication::translate("EditorPage", "Неправильно введена цена !"));
        m_state.SlotEdited = false;
        m_state.QuestEdited = false;
        m_state.PriceEdited = false;
        return;
    }
    ui->BitBtn9->setEnabled(false);
    const QString section = ui->ComboBoxEx2->currentText();
    // Only a save over the sale list needs the trader's file.
    const bool offers = saleActive && m_state.TraderIni && ui->ComboBoxEx2->currentIndex() >= 0;
    const auto sync = qScopeGuard([this, offers] {
        if (offers)
            refreshOffers();
        syncCheckCounters();
    });
    // A probability the user did not set stays as each offer has it.
    const std::optional<QString> percent =
        ui->Edit4->text() != m_shownPercent ? std::optional<QString>(ui->Edit4->text()) : std::nullopt;

    const bool bulk = m_state.CheckedCatalogueCount > 1 || m_state.CheckedSaleCount > 1;
    QList<int> checkedRows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->isChecked(row))
            checkedRows.append(row);
    }
    const SaveRows rows = saveRows(bulk, target, checkedRows);
    const WriteChoice choice = writeChoice();
    // Whatever the save writes, up to a refusal, can be taken back.
    m_undo.begin(QCoreApplication::translate("EditorPage", "сохранение"), m_state.AddedCount);
    const auto record = qScopeGuard([this] { m_undo.commit(); });
    QList<WritePlan> itemPlans, offerPlans;
    const auto finish = [&] {
        // The fields show what the game reads now, and the status bar
        // where the change went; a change a later file hides is said.
        m_trees.clear();
        if (list->itemIndex() == target) {
            if (saleActive && offers)
                refreshOffers();
            // An offer written is shown as the game now stocks it; one left
            // alone (it could not be read) is not read out again.
            if (saleActive && offers && !offerPlans.isEmpty())
                CheckLBoxClick2();
            else
                ShowItemProperties(definingFile(target), list->itemText(target));
        }
        reportWrites(choice, itemPlans, offerPlans);
    };
    if (const auto refused = choiceRefusal(choice)) {
        m_platform.showInformation(*refused);
        return;
    }
    for (int row : rows.write) {
        const QString item = list->itemText(row);
        if (const GameTree *tree = currentTree()) {
            if (!carryOut(planItemSave(*tree, choice, item, definingFile(row), fields), itemPlans))
                break;
            // A new line moves the lines below it: the next item's places
            // are read from the files as they are now.
            m_trees.clear();
        }
        if (offers && !saveOffer(choice, section, item, percent, offerPlans))
            break;
        // A bulk save unchecks each entry once it is written.
        if (bulk)
            list->setChecked(row, false);
    }
    if (!bulk) {
        for (int row : rows.uncheck)
            list->setChecked(row, false);
    }
    finish();
    m_state.SlotEdited = false;
    m_state.QuestEdited = false;
    m_state.PriceEdited = false;
}

bool EditorPage::saveOffer(const WriteChoice &choice, const QString &section, const QString &item,
                           const std::optional<QString> &percent,
                           QList<WritePlan> &done)
{
    const GameTree *tree = currentTradeTree();
    std::optional<TradeOffer> offer = tree ? tradeOffer(*tree, section, item) : std::nullopt;
    QString current = offer ? offer->value : m_state.TraderIni->ReadString(section, item, QString());
    if (offer && offer->line > 0)
        current = TIniFile(offer->file).ValueAtLine(offer->line, item).value_or(offer->value);
    const std::optional<QString> value = offerValue(current, ui->Edit3->text(), percent, missingPercent());
    // An offer the editor cannot read is left as it is, and so is one that
    // would read the same.
    if (!value || (offer && sameSupplyValue(*value, offer->value)))
        return true;
    const bool written = carryOut(planOffer(choice, section, item, *value), done);
    m_tradeTrees.clear();
    return written;
}

void EditorPage::UndoClick()
{
    if (m_undo.isEmpty()) {
        ui->StatusBar1->setSimpleText(QCoreApplication::translate("EditorPage", "Отменять нечего"));
        return;
    }
    const UndoStack::Result result = m_undo.undo();
    if (!result.changed.isEmpty()) {
        QStringList files;
        for (const QString &file : result.changed)
            files.append(QDir::toNativeSeparators(file));
        m_platform.showError(QCoreApplication::translate("EditorPage", "Файл изменён после этого действия, отмена не выполнена:\n%1")
                                 .arg(files.join(QLatin1Char('\n'))));
        return;
    }
    if (!result.done) {
        m_platform.showError(result.refused);
        return;
    }
    // The lists, fields and counters show the files as they are now.
    m_trees.clear();
    m_state.AddedCount = result.counter;
    ui->Label17->setCaption(QString::number(m_state.AddedCount));
    const int saleRow = ui->CheckListBox2->itemIndex();
    if (ui->ComboBoxEx2->currentIndex() >= 0 && m_state.TraderIni) {
        m_tradeTrees.clear();
        showOffers({});
        if (saleRow >= 0 && saleRow < ui->CheckListBox2->count())
            ui->CheckListBox2->setItemIndex(saleRow);
    }
    syncCheckCounters();
    if (m_state.ActiveList == 0 && ui->CheckListBox2->itemIndex() >= 0)
        CheckLBoxClick2();
    else if (m_state.ActiveList == 1 && ui->CheckListBox1->itemIndex() >= 0)
        CheckLBoxClick1();
    ui->StatusBar1->setSimpleText(QCoreApplication::translate("EditorPage", "Отменено: %1").arg(result.description));
}
