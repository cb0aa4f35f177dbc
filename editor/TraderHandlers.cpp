// The trader editor: trader and section choice, item inspection, putting
// items on sale and taking them off, saving item changes.
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "editor/ItemValues.h"
#include "core/Platform.h"
#include "editor/SupplyValue.h"
#include "editor/TraderModel.h"
#include "app/TForm1.h"
#include "ui_TForm1.h"

#include <QDir>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <optional>

using namespace Kvelar;

namespace {

const QString kNoTrader = QStringLiteral("Не выбран торговец!");

} // namespace

// Counts the marks in both lists afresh and stores the numbers as well as showing them:
// BitBtn9Click() tells a single save from a bulk one by the stored counts. Call it after code
// fills, clears or unchecks a list.
void TForm1::syncCheckCounters()
{
    m_state.CheckedCatalogueCount = ui->CheckListBox1->checkedCount();
    m_state.CheckedSaleCount = ui->CheckListBox2->checkedCount();
    ui->Label15->setCaption(QString::number(m_state.CheckedCatalogueCount));
    ui->Label14->setCaption(QString::number(m_state.CheckedSaleCount));
}

// The table row the trader box points at wins over the file already open, which is used only when
// the box has no row within the table. With no open file either, the path is empty.
QString TForm1::currentTraderFile() const
{
    const int trader = ui->ComboBoxEx1->currentIndex();
    if (trader >= 0 && trader < WorkingState::TradersCapacity)
        return m_state.Traders[trader].TraderPath;
    return m_state.TraderIni ? m_state.TraderIni->FileName() : QString();
}

void TForm1::ComboBoxEx1Click()
{
    const int trader = ui->ComboBoxEx1->currentIndex();
    if (trader < 0)
        return;
    // The sections and offers shown belong to the trader chosen before, so they go before the new
    // file is opened.
    ui->ComboBoxEx2->clearAll();
    m_state.AddedCount = 0;
    ui->Label17->setCaption(QStringLiteral("0"));
    ui->BitBtn5->setEnabled(false);
    if (m_state.TraderFileOpen)
        ui->CheckListBox2->clearEntries();
    m_state.TraderFileOpen = true;
    m_state.TraderIni = std::make_unique<TIniFile>(nativeGamePath(m_state.Traders[trader].TraderPath));
    // Only the sections are listed here; the offers come with ComboBoxEx2Click(), once a section
    // is picked.
    ui->ComboBoxEx2->addItems(editableSections(m_state.TraderIni->ReadSections()));
    ui->ComboBoxEx2->clearText();
    syncCheckCounters();
}

void TForm1::ComboBoxEx2Click()
{
    const QString section = ui->ComboBoxEx2->currentText();
    if (ui->ComboBoxEx2->currentIndex() < 0 || !m_state.TraderIni)
        return;
    ui->BitBtn5->setEnabled(false);
    // The list holds the keys alone; an offer's value is read from the file when its row is
    // clicked.
    ui->CheckListBox2->setEntries(m_state.TraderIni->ReadSection(section));
    ui->Label6->setCaption(QString::number(ui->CheckListBox2->count()));
    syncCheckCounters();
}

void TForm1::CheckLBoxClick1()
{
    const int row = ui->CheckListBox1->itemIndex();
    if (row < 0)
        return;
    // 1 makes the catalogue the active list, 0 (set in CheckLBoxClick2()) the sale list. Saving
    // and undoing go by this number, since both lists can have a selected row at once.
    m_state.ActiveList = 1;
    ui->Edit4->setText(Texts::FullPercent);
    ui->Edit3->setText(QStringLiteral("1"));
    // Catalogue rows and ItemCatalogue run in step, so the row number serves as the index. Sorting
    // or filtering one without the other would pair items with the wrong files.
    const QString file = m_state.ItemCatalogue[size_t(row)].IFName;
    ui->StatusBar1->setSimpleText(file);
    m_state.ViewerArgs = QLatin1Char(' ') + file;
    ShowItemProperties(file, ui->CheckListBox1->itemText(row));
}

void TForm1::CheckLBoxClick2()
{
    const int row = ui->CheckListBox2->itemIndex();
    if (row < 0)
        return;
    m_state.ActiveList = 0;
    // Matched again at each click, because adding and removing offers shifts the rows of the sale
    // list.
    MatchSaleItemFiles();
    const QString file = m_state.SaleItemFiles.value(row);
    ui->StatusBar1->setSimpleText(file);
    const QString traderFile = currentTraderFile();
    m_state.ViewerArgs = QLatin1Char(' ') + traderFile;
    const QString item = ui->CheckListBox2->itemText(row);
    ShowItemProperties(file, item);
    const QString value = TIniFile(nativeGamePath(traderFile)).ReadString(ui->ComboBoxEx2->currentText(), item, QString());
    ParseSupplyValue(value);
}

void TForm1::MatchSaleItemFiles()
{
    QStringList catalogueFiles;
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        catalogueFiles.append(m_state.ItemCatalogue[size_t(i)].IFName);
    m_state.SaleItemFiles = saleItemFiles(ui->CheckListBox1->texts(), catalogueFiles, ui->CheckListBox2->texts());
}

const GameTree *TForm1::currentTree()
{
    return m_treeRoot.isEmpty() ? nullptr : m_trees.tree(m_treeRoot);
}

void TForm1::ShowItemProperties(const QString &file, const QString &item)
{
    const GameTree *tree = currentTree();
    const ItemProperties shown = tree ? readItemProperties(*tree, item, file) : ItemProperties();
    // Where inherited or overridden values come from, after the file.
    if (!shown.sources.isEmpty())
        ui->StatusBar1->setSimpleText(QStringList(QStringList{file} + shown.sources).join(QStringLiteral(" ← ")));
    m_state.PriceEdited = false;
    {
        // Showing the flag is no change of it.
        const QSignalBlocker quiet(ui->CheckBox1);
        ui->CheckBox1->setChecked(shown.quest);
    }
    m_state.QuestEdited = false;
    // A value the item lacks shows as a fixed text in a disabled field. forChangedItemValues()
    // knows that same text and leaves the key alone, so both places must use one constant.
    ui->Edit8->setText(shown.slot ? QString::number(*shown.slot) : Texts::NoValue);
    ui->Edit8->setEnabled(shown.slot.has_value());
    ui->Edit7->setText(shown.price.value_or(Texts::NoValue));
    ui->Edit7->setEnabled(shown.price.has_value());
}

// Splits a stored supply value into Edit3 (count) and Edit4 (percent). A count or percent that is
// too large is reported, yet its field is still filled; only a failed conversion stops early, and
// Edit4 then keeps what it held.
void TForm1::ParseSupplyValue(const QString &value)
{
    // The qualifier is needed: inside the class the plain name finds this method and hides the
    // namespace function.
    const ParsedSupplyValue parsed = Kvelar::ParseSupplyValue(value);
    ui->Edit3->setText(parsed.count);
    if (parsed.countTooLarge)
        m_platform.showError(QStringLiteral("Количество превышает максимальное значение!"));
    if (!parsed.conversionError.isEmpty()) {
        m_platform.showError(parsed.conversionError);
        // Without this return the last line would dereference a percent that a failed conversion
        // need not have set.
        return;
    }
    if (!parsed.percentTooLarge.isEmpty())
        m_platform.showError(parsed.percentTooLarge);
    ui->Edit4->setText(*parsed.percent);
}

QString TForm1::SupplyValueText()
{
    return Kvelar::SupplyValueText(ui->Edit3->text(), ui->Edit4->text());
}

void TForm1::BitBtn4Click()
{
    TCheckListBox *catalogue = ui->CheckListBox1;
    TCheckListBox *sale = ui->CheckListBox2;
    if (sale->count() == 0 || ui->ComboBoxEx2->currentIndex() < 0 || !m_state.TraderIni) {
        m_platform.showInformation(kNoTrader);
        return;
    }
    // Counters and labels stay true however the walk ends.
    const auto sync = qScopeGuard([this] { syncCheckCounters(); });
    const QString section = ui->ComboBoxEx2->currentText();
    QStringList checked;
    for (int i = 0; i < catalogue->count(); ++i) {
        if (catalogue->isChecked(i))
            checked.append(catalogue->itemText(i));
    }
    // The new names come in catalogue order, so one walk down the same list can match them against
    // the front of the queue. With A, B and A checked and B already on sale, the queue is just A:
    // the first A is written, while B and the second A only lose their marks.
    QStringList offers = newOffers(checked, sale->texts());
    m_undo.begin(QStringLiteral("добавление в продажу"));
    // Guards run in reverse order of declaration, so the step is closed first and the counters
    // follow. Closing it on an exception too keeps the offers written so far undoable.
    const auto record = qScopeGuard([this] { m_undo.commit(); });
    // Must come before the first WriteString(), since the undo step keeps the bytes it finds now.
    m_undo.touch(m_state.TraderIni->FileName());
    // Filled when the first new offer turns up, so a click that adds nothing does not evaluate the
    // supply fields.
    std::optional<QString> value; // the same for every new offer
    for (int i = 0; i < catalogue->count(); ++i) {
        if (!catalogue->isChecked(i))
            continue;
        const QString item = catalogue->itemText(i);
        if (!offers.isEmpty() && offers.front() == item) {
            offers.removeFirst();
            // Written first, shown after: the list never shows an offer the
            // file does not hold.
            if (!value)
                value = SupplyValueText();
            m_state.TraderIni->WriteString(section, item, *value);
            sale->addEntry(item);
            ++m_state.AddedCount;
            ui->Label17->setCaption(QString::number(m_state.AddedCount));
        }
        catalogue->setChecked(i, false);
    }
}

void TForm1::BitBtn5Click()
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
    const auto sync = qScopeGuard([this] { syncCheckCounters(); });
    const QString section = ui->ComboBoxEx2->currentText();
    QList<bool> checked;
    for (int row = 0; row < n; ++row)
        checked.append(sale->isChecked(row));
    // Each position holds only after the removals before it, so the steps must be carried out in
    // the order given, on a list nothing else has changed meanwhile.
    const Removal removal = removalSteps(checked);
    m_undo.begin(QStringLiteral("снятие с продажи"));
    const auto record = qScopeGuard([this] { m_undo.commit(); });
    m_undo.touch(m_state.TraderIni->FileName());
    for (int pos : removal.positions) {
        // The name has to be read before removeEntry() takes the row away. With the file first, a
        // deletion that throws leaves the offer in the list.
        m_state.TraderIni->DeleteKey(section, sale->itemText(pos));
        sale->removeEntry(pos);
        ui->Label6->setCaption(QString::number(sale->count()));
    }
    if (removal.emptied)
        ui->BitBtn5->setEnabled(false);
}

// Counts the sale list only and relies on the stored catalogue count, which ClickCheck2() and
// syncCheckCounters() keep. The buttons go on first and off again when neither list has a mark.
void TForm1::ClickCheck1()
{
    ui->BitBtn5->setEnabled(true);
    ui->BitBtn9->setEnabled(true);
    m_state.CheckedSaleCount = ui->CheckListBox2->checkedCount();
    ui->Label14->setCaption(QString::number(m_state.CheckedSaleCount));
    if (m_state.CheckedCatalogueCount == 0 && m_state.CheckedSaleCount == 0) {
        ui->BitBtn9->setEnabled(false);
        ui->BitBtn5->setEnabled(false);
    }
}

void TForm1::ClickCheck2()
{
    ui->BitBtn4->setEnabled(true);
    ui->BitBtn9->setEnabled(true);
    m_state.CheckedCatalogueCount = ui->CheckListBox1->checkedCount();
    ui->Label15->setCaption(QString::number(m_state.CheckedCatalogueCount));
    if (m_state.CheckedCatalogueCount == 0 && m_state.CheckedSaleCount == 0)
        ui->BitBtn9->setEnabled(false);
}

void TForm1::OnChanging(bool &allowChange)
{
    ui->BitBtn9->setEnabled(m_state.ActiveList != 1);
    allowChange = true;
}

void TForm1::Edit7OnKeyPress(QChar &)
{
    ui->BitBtn9->setEnabled(true);
}

// Only raises a flag. The save still compares the text with the game's value, so a slot changed
// and then typed back writes nothing.
void TForm1::SlotChange()
{
    m_state.SlotEdited = true;
}

void TForm1::QuestChange()
{
    m_state.QuestEdited = true;
}

void TForm1::CheckBox1Click()
{
    ui->BitBtn9->setEnabled(true);
}

// Saves the item fields to the selected row or to the checked rows, and the supply value too when
// the sale list is active. The price is checked before the undo step opens; then, row by row, the
// item's own definition is written before the trader's file.
void TForm1::BitBtn9Click()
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
    // Gives an empty path for an offer the catalogue does not know. saveItemFields() then returns
    // at once, while the offer's supply value is still written.
    const auto definingFile = [&](int row) {
        return saleActive ? m_state.SaleItemFiles.value(row) : m_state.ItemCatalogue[size_t(row)].IFName;
    };

    const ItemFields fields{ui->Edit7->text(), ui->Edit8->text(), ui->CheckBox1->isChecked(), m_state.SlotEdited,
                           m_state.QuestEdited, m_state.PriceEdited};
    // Stands before any write and before the button is greyed, so a refused price leaves the files
    // as they were and the save can be tried again.
    if (!isValidPrice(fields.price)) {
        m_platform.showError(QStringLiteral("Неправильно введена цена !"));
        m_state.SlotEdited = false;
        m_state.QuestEdited = false;
        m_state.PriceEdited = false;
        return;
    }
    ui->BitBtn9->setEnabled(false);
    const auto sync = qScopeGuard([this] { syncCheckCounters(); });
    const QString section = ui->ComboBoxEx2->currentText();
    // Only a save over the sale list needs the trader's file.
    std::optional<TIniFile> traderIni;
    if (saleActive)
        traderIni.emplace(nativeGamePath(currentTraderFile()));

    // Marks in either list make the save a bulk one, but only the active list's rows are written.
    // With two catalogue items and one offer checked while the sale list is active, that one offer
    // is written, even if another row is selected.
    const bool bulk = m_state.CheckedCatalogueCount > 1 || m_state.CheckedSaleCount > 1;
    QList<int> checkedRows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->isChecked(row))
            checkedRows.append(row);
    }
    const SaveRows rows = saveRows(bulk, target, checkedRows);
    const GameTree *tree = currentTree();
    // Whatever the save writes, up to a refusal, can be taken back.
    m_undo.begin(QStringLiteral("сохранение"));
    const auto record = qScopeGuard([this] { m_undo.commit(); });
    if (traderIni)
        m_undo.touch(traderIni->FileName());
    // In a bulk save the marks show progress: if a write throws, the rows already done are
    // unchecked and the rest keep their marks.
    for (int row : rows.write) {
        const QString item = list->itemText(row);
        // The callback is needed because only saveItemFields() finds out which file a value
        // belongs in, and undo must see that file before it changes.
        if (tree)
            saveItemFields(*tree, definingFile(row), item, fields, [this](const QString &path) { m_undo.touch(path); });
        if (traderIni)
            traderIni->WriteString(section, item, SupplyValueText());
        // A bulk save unchecks each entry once it is written.
        if (bulk)
            list->setChecked(row, false);
    }
    // The row written and the row unchecked can differ: with row 4 selected and row 2 checked, row
    // 4 is saved and row 2 loses its mark.
    if (!bulk) {
        for (int row : rows.uncheck)
            list->setChecked(row, false);
    }
    // An exception during the writes skips these lines, so the edits still count as unsaved.
    m_state.SlotEdited = false;
    m_state.QuestEdited = false;
    m_state.PriceEdited = false;
}

void TForm1::PriceChange()
{
    m_state.PriceEdited = true;
}

void TForm1::UndoClick()
{
    if (m_undo.isEmpty()) {
        ui->StatusBar1->setSimpleText(QStringLiteral("Отменять нечего"));
        return;
    }
    const UndoStack::Result result = m_undo.undo();
    if (!result.changed.isEmpty()) {
        QStringList files;
        for (const QString &file : result.changed)
            files.append(QDir::toNativeSeparators(file));
        m_platform.showError(QStringLiteral("Файл изменён после этого действия, отмена не выполнена:\n%1")
                                 .arg(files.join(QLatin1Char('\n'))));
        return;
    }
    if (!result.done) {
        m_platform.showError(result.refused);
        return;
    }
    // The lists and fields show the files as they are now.
    const int saleRow = ui->CheckListBox2->itemIndex();
    if (ui->ComboBoxEx2->currentIndex() >= 0 && m_state.TraderIni) {
        ui->CheckListBox2->setEntries(m_state.TraderIni->ReadSection(ui->ComboBoxEx2->currentText()));
        ui->Label6->setCaption(QString::number(ui->CheckListBox2->count()));
        // Refilling the list replaces its rows, so the selection noted before is put back, unless
        // the undo took away an offer and the list is now too short for it.
        if (saleRow >= 0 && saleRow < ui->CheckListBox2->count())
            ui->CheckListBox2->setItemIndex(saleRow);
    }
    syncCheckCounters();
    // Runs the active list's click handler again, so that the fields drop the values just taken
    // back.
    if (m_state.ActiveList == 0 && ui->CheckListBox2->itemIndex() >= 0)
        CheckLBoxClick2();
    else if (m_state.ActiveList == 1 && ui->CheckListBox1->itemIndex() >= 0)
        CheckLBoxClick1();
    // Comes last because the click handlers write to the status bar too.
    ui->StatusBar1->setSimpleText(QStringLiteral("Отменено: %1").arg(result.description));
}
