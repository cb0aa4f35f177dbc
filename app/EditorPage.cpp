// The trader editor: trader and section choice, item inspection, the
// addon choice and the items' names (the writes in EditorWrites.cpp, the
// search and the viewer in EditorSearch.cpp).
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "editor/ItemValues.h"
#include "core/Platform.h"
#include "editor/SupplyValue.h"
#include "editor/TraderModel.h"
#include "editor/TradeOffers.h"
#include "editor/AddonSave.h"
#include "editor/WritePlan.h"
#include "settings/SettingsModel.h"
#include "core/Editions.h"
#include "core/TIniFile.h"
#include "app/EditorPage.h"
#include "analysis/StringTables.h"
#include "core/Language.h"
#include "core/VirtualFiles.h"
#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QScopeGuard>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <optional>

using namespace Kvelar;


// Wires the page's controls to its handlers and builds the addon box and name field by hand. The
// choice of signal matters: `textEdited` reports only the user's typing, while `textChanged` and
// `toggled` also report what the program sets, so code that shows values in the latter must expect
// its handler to run or block the signal.
EditorPage::EditorPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard)
    : Page(controls, platform, shared, std::move(guard))
{
    bind(ui->ComboBoxEx1, &TComboBoxEx::clicked, &EditorPage::ComboBoxEx1Click);
    bind(ui->ComboBoxEx2, &TComboBoxEx::clicked, &EditorPage::ComboBoxEx2Click);
    bind(ui->CheckListBox1, &TListBox::clicked, &EditorPage::CheckLBoxClick1);
    bind(ui->CheckListBox2, &TListBox::clicked, &EditorPage::CheckLBoxClick2);
    // The numbers cross over: marks in CheckListBox1, the catalogue, go to ClickCheck2, and marks
    // in CheckListBox2, the sale list, go to ClickCheck1.
    bind(ui->CheckListBox1, &TCheckListBox::clickCheck, &EditorPage::ClickCheck2);
    bind(ui->CheckListBox2, &TCheckListBox::clickCheck, &EditorPage::ClickCheck1);
    bind(ui->BitBtn4, &QPushButton::clicked, &EditorPage::BitBtn4Click);
    bind(ui->BitBtn5, &QPushButton::clicked, &EditorPage::BitBtn5Click);
    // Connected by hand because the handler answers through the reference: what OnChanging leaves
    // in `allow` is what the up-down control sees after the signal. `guarded` wraps the call here,
    // as it does for the key handler below.
    for (TUpDown *upDown : {ui->UpDown1, ui->UpDown2})
        connect(upDown, &TUpDown::changing, this, [this](bool &allow) { guarded([&] { OnChanging(allow); }); });
    connect(ui->Edit7, &TEdit::keyPressed, this, [this](QChar &key) { guarded([&] { Edit7OnKeyPress(key); }); });
    // Only the user's own edits mark the slot: showing an item does not.
    bind(ui->Edit8, &QLineEdit::textEdited, &EditorPage::SlotChange);
    // Two signals for one box: receiving the focus only enables BitBtn9, and a real change of the
    // mark sets QuestEdited.
    bind(ui->CheckBox1, &TCheckBox::entered, &EditorPage::CheckBox1Click);
    bind(ui->CheckBox1, &QCheckBox::toggled, &EditorPage::QuestChange);
    bind(ui->BitBtn9, &QPushButton::clicked, &EditorPage::BitBtn9Click);
    bind(ui->BitBtn8, &QPushButton::clicked, &EditorPage::BitBtn8Click);
    bind(ui->Edit5, &QLineEdit::textChanged, &EditorPage::OnChange1);
    bind(ui->Edit6, &QLineEdit::textChanged, &EditorPage::OnChange2);
    bind(ui->Edit7, &QLineEdit::textEdited, &EditorPage::PriceChange);
    bind(ui->Edit3, &QLineEdit::textEdited, &EditorPage::CountChange);
    // A percentage can be typed, whole or decimal, from 0 to 100.
    ui->Edit4->setReadOnly(false);
    // A digits-only field would swallow the decimal separator, so the validator alone limits what
    // can be typed. It takes "7", "99,5", "99.5" and "100,00", but refuses "100,5" and "101",
    // because after 100 only zeros may follow.
    ui->Edit4->setDigitsOnly(false);
    ui->Edit4->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("100([.,]0*)?|[0-9]{1,2}([.,][0-9]*)?")), ui->Edit4));
    bind(ui->Edit4, &QLineEdit::textEdited, &EditorPage::CountChange);
    // The shortcut works only while the focus is on TabSheet2 or one of its children, so Ctrl+Z on
    // another page does not reach UndoClick.
    m_undoKey = new QShortcut(QKeySequence::Undo, ui->TabSheet2, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    bind(m_undoKey, &QShortcut::activated, &EditorPage::UndoClick);

    // Beside the quest box, where the group has room: the original
    // controls keep their places. Shown on DLTX trees only.
    m_addonCheck = new QCheckBox(QCoreApplication::translate("EditorPage", "Сохранять в свой мод"), ui->GroupBox4);
    m_addonCheck->setObjectName(QStringLiteral("AddonCheck"));
    m_addonCheck->setGeometry(150, 54, 150, 17);
    m_addonCheck->setToolTip(QCoreApplication::translate("EditorPage", "Изменения пишутся в mod_system_<имя>.ltx и mod_trade_<торговец>_<имя>.ltx "
                                            "как переопределения DLTX; файлы игры и чужих модов не меняются"));
    m_addonEdit = new QLineEdit(ui->GroupBox4);
    m_addonEdit->setObjectName(QStringLiteral("AddonName"));
    m_addonEdit->setGeometry(168, 73, 130, 19);
    m_addonEdit->setPlaceholderText(QCoreApplication::translate("EditorPage", "имя мода"));
    m_addonCheck->hide();
    m_addonEdit->hide();
    // `editingFinished` comes on Enter or when the field loses the focus, so a name is checked
    // when it is complete and not at each letter.
    bind(m_addonEdit, &QLineEdit::editingFinished, &EditorPage::AddonNameChange);
    bind(m_addonCheck, &QCheckBox::toggled, &EditorPage::AddonCheckChange);
}

// Offers the addon box and name field when the analysed tree follows DLTX rules or when the game's
// virtual files send writes to a folder other than their root. It shows the kept name and choice
// in either case, even when both controls end up hidden.
void EditorPage::showAddonChoice()
{
    const GameTree *tree = currentTree();
    // A Mod Organizer 2 instance takes the modder's changes into their own
    // mod whatever the rules.
    QString relative;
    // Before an analysis there is no game folder to look up, so `files` stays null and the test
    // below counts it as no instance.
    const auto files = m_analysedGame.isEmpty() ? nullptr : virtualFilesFor(m_analysedGame, &relative);
    const bool instance = files && files->writeFolder(QString()) != files->root();
    const bool dltx = (tree && tree->rules() == TreeRules::Dltx) || instance;
    m_addonEdit->setText(m_addonName);
    {
        // Showing the kept choice is no change of it.
        const QSignalBlocker quiet(m_addonCheck);
        m_addonCheck->setChecked(m_addonOn);
    }
    m_addonCheck->setVisible(dltx);
    m_addonEdit->setVisible(dltx);
}

// Starts reading the string tables ahead of time. The root is kept with the future so that
// showNames can tell whether the result belongs to the tree it is about to name.
void EditorPage::startNames(const QString &root, int edition)
{
    m_pendingNamesRoot = root;
    m_pendingNames = StringTables::loadLater(root, edition, currentLanguage());
}

// Builds the map from item to game name for the catalogue and gives the same map to both lists.
// With no tree or no tables the map is empty, which also removes the names of an earlier analysis.
void EditorPage::showNames()
{
    auto names = std::make_shared<QHash<QString, QString>>();
    m_stringTables.reset();
    std::shared_future<StringTables> pending;
    // The swap leaves the member empty, so one early read serves one call at most; a later call,
    // after a language change for instance, loads the tables anew.
    std::swap(pending, m_pendingNames);
    if (const GameTree *tree = currentTree()) {
        // The early read is used only if it was started for this very root, and `get` waits for it
        // if it is still running. Otherwise the tables are loaded here, from the tree, before
        // going on.
        auto tables = std::make_shared<StringTables>(pending.valid() && m_pendingNamesRoot == m_treeRoot // none for the first game
                                                         ? pending.get()
                                                         : StringTables::load(*tree, m_analysisEdition, currentLanguage()));
        if (tables->size() > 0) {
            const QStringList items = ui->CheckListBox1->texts();
            const QStringList found = tables->namesOf(*tree, items);
            // `found` runs parallel to `items`. Items without a name are left out of the map, so
            // looking them up gives an empty string and ShowItemProperties shows no name for them.
            for (qsizetype i = 0; i < items.size(); ++i) {
                if (!found[i].isEmpty())
                    names->insert(items[i], found[i]);
            }
            m_stringTables = tables;
        }
    }
    m_names = names;
    ui->CheckListBox1->setDisplayNames(names);
    ui->CheckListBox2->setDisplayNames(names);
}

// Stores the choice as "1" or "0" under the analysed edition's own section, so each edition
// remembers its own. Before a settings file is known the choice lives in memory only.
void EditorPage::AddonCheckChange()
{
    m_addonOn = m_addonCheck->isChecked();
    // Kept at once, beside the addon's name.
    if (!m_settingsFile.isEmpty())
        TIniFile(m_settingsFile, IniText::SettingsFile).WriteString(editionAt(m_analysisEdition).key, Texts::AddonOnKey,
                                             m_addonOn ? QStringLiteral("1") : QStringLiteral("0"));
}

// Takes over the typed name once it passes isAddonName. A refused name is explained and the field
// goes back to the last accepted one, so m_addonName does not take a refused name from here.
void EditorPage::AddonNameChange()
{
    const QString name = m_addonEdit->text().trimmed();
    if (name == m_addonName)
        return;
    if (!isAddonName(name)) {
        m_platform.showInformation(addonNameRule());
        m_addonEdit->setText(m_addonName);
        return;
    }
    m_addonName = name;
    // Kept at once, beside the edition's game folder.
    if (!m_settingsFile.isEmpty())
        TIniFile(m_settingsFile, IniText::SettingsFile).WriteString(editionAt(m_analysisEdition).key, Texts::AddonNameKey, name);
}

// Empties the sale list and m_offers together, because a row number in the list is used as an
// index into m_offers. The combo boxes stay silent here: their `clicked` reports only the user's
// picks.
void EditorPage::clearTraderChoice()
{
    ui->ComboBoxEx1->clearText();
    ui->ComboBoxEx2->clearAll();
    ui->CheckListBox2->clearEntries();
    m_offers.clear();
}

void EditorPage::forgetTrees()
{
    m_tradeTrees.clear();
    m_offers.clear();
}

// `clickCheck` reports only the user's toggles, so code that fills, clears or marks the lists
// itself has to call this afterwards, or the counts and labels go stale.
void EditorPage::syncCheckCounters()
{
    m_state.CheckedCatalogueCount = ui->CheckListBox1->checkedCount();
    m_state.CheckedSaleCount = ui->CheckListBox2->checkedCount();
    ui->Label15->setCaption(QString::number(m_state.CheckedCatalogueCount));
    ui->Label14->setCaption(QString::number(m_state.CheckedSaleCount));
}

// The trader picked in the box wins over the open file. With nothing picked (index -1, as
// clearTraderChoice leaves it) the file of the last opened TraderIni is used, and an empty string
// means that no trader file is known.
QString EditorPage::currentTraderFile() const
{
    const int trader = ui->ComboBoxEx1->currentIndex();
    if (trader >= 0 && trader < WorkingState::TradersCapacity)
        return traderFileIn(m_state.GamePath, m_state.Traders[trader].TraderPath);
    return m_state.TraderIni ? m_state.TraderIni->FileName() : QString();
}

// Opens the picked trader's file and offers its sections. TraderIni is replaced and the cached
// trees dropped before the sections are read, so they come from the file as it is now. A missing
// file is reported, but the handler still goes on to reset the section choice and counters.
void EditorPage::ComboBoxEx1Click()
{
    const int trader = ui->ComboBoxEx1->currentIndex();
    if (trader < 0)
        return;
    ui->ComboBoxEx2->clearAll();
    m_state.AddedCount = 0;
    ui->Label17->setCaption(QStringLiteral("0"));
    ui->BitBtn5->setEnabled(false);
    if (m_state.TraderFileOpen)
        ui->CheckListBox2->clearEntries();
    m_state.TraderFileOpen = true;
    m_state.TraderIni = std::make_unique<TIniFile>(nativeGamePath(currentTraderFile()));
    // A trade file that is not there is said, not shown as an empty list.
    if (!gameFileExists(resolveExistingPath(nativeGamePath(currentTraderFile()))))
        m_platform.showError(Texts::FileOpenError() + QDir::toNativeSeparators(currentTraderFile()));
    m_tradeTrees.clear();
    m_offers.clear();
    // The sections the trader stocks from, as its [trader] names them; a
    // file without one, by the original's rule.
    ui->ComboBoxEx2->addItems(offerSections(currentTradeTree(), m_state.TraderIni->ReadSections()));
    // Qt selects the first entry when an empty combo box is filled. Taking that back keeps the box
    // from naming a section while the sale list is still empty.
    ui->ComboBoxEx2->clearText();
    syncCheckCounters();
}

void EditorPage::ComboBoxEx2Click()
{
    const QString section = ui->ComboBoxEx2->currentText();
    if (ui->ComboBoxEx2->currentIndex() < 0 || !m_state.TraderIni)
        return;
    ui->BitBtn5->setEnabled(false);
    // An empty set: marks made in the section shown before do not carry over, even for items that
    // both sections offer.
    showOffers({});
    syncCheckCounters();
}

const GameTree *EditorPage::currentTradeTree()
{
    const QString file = currentTraderFile();
    return file.isEmpty() ? nullptr : m_tradeTrees.tree(nativeGamePath(file), quotedValuesOf(m_analysisEdition));
}

// Fills m_offers first and then the list from it, row for row; the click handler relies on that
// order. It does not touch the check counters, so a caller that may change the marks must bring
// them up to date.
void EditorPage::showOffers(const QSet<QString> &checked)
{
    const QString section = ui->ComboBoxEx2->currentText();
    const GameTree *tree = m_state.TraderIni ? currentTradeTree() : nullptr;
    if (tree && tree->section(section)) {
        m_offers = tradeOffers(*tree, section);
    } else {
        // A file the game could not load as a tree: its own keys, as written.
        m_offers.clear();
        if (m_state.TraderIni) {
            for (const QString &key : m_state.TraderIni->ReadSection(section))
                m_offers.append({key, m_state.TraderIni->ReadString(section, key, QString()), TradeOffer::Own, section,
                                 m_state.TraderIni->FileName(), 0});
        }
    }
    QStringList names;
    for (const TradeOffer &offer : std::as_const(m_offers))
        names.append(offer.item);
    TCheckListBox *sale = ui->CheckListBox2;
    sale->setEntries(names);
    for (int row = 0; row < int(m_offers.size()); ++row) {
        const TradeOffer &offer = m_offers[row];
        const QString where = QStringLiteral("%1:%2").arg(QDir::toNativeSeparators(offer.file)).arg(offer.line);
        // Only offers from elsewhere get a note: the parent section's name, or the mod file's
        // name, with the full path and line in the tooltip. The section's own offers stay plain.
        if (offer.origin == TradeOffer::Inherited)
            sale->setEntryNote(row, QStringLiteral("[%1]").arg(offer.from),
                               QCoreApplication::translate("EditorPage", "Наследуется от секции [%1], %2").arg(offer.from, where));
        else if (offer.origin == TradeOffer::ModFile)
            sale->setEntryNote(row, QFileInfo(offer.file).fileName(), QCoreApplication::translate("EditorPage", "Задано в %1").arg(where));
        if (checked.contains(offer.item))
            sale->setChecked(row, true);
    }
    ui->Label6->setCaption(QString::number(sale->count()));
}

// Marks and selection are carried over by item name, not by row, since a write can shift rows: an
// item that moves from row 3 to row 2 keeps its mark, and one that is gone loses it. Restoring the
// selection does not fire `clicked`, so the fields keep what they show.
void EditorPage::refreshOffers()
{
    TCheckListBox *sale = ui->CheckListBox2;
    QSet<QString> checked;
    for (int row = 0; row < sale->count(); ++row) {
        if (sale->isChecked(row))
            checked.insert(sale->itemText(row));
    }
    const QString selected = sale->itemText(sale->itemIndex());
    m_tradeTrees.clear(); // the files were just written: read them again
    showOffers(checked);
    if (!selected.isEmpty() && sale->texts().contains(selected))
        sale->setItemIndex(int(sale->texts().indexOf(selected)));
}

// Shows a catalogue item. It has no offer of its own, so the count and probability start at 1 and
// the full percentage. The row is used directly as an index into ItemCatalogue, so the list must
// stay in the catalogue's order.
void EditorPage::CheckLBoxClick1()
{
    const int row = ui->CheckListBox1->itemIndex();
    if (row < 0)
        return;
    m_state.ActiveList = 1;
    ui->Edit4->setText(Texts::FullPercent);
    ui->Edit3->setText(QStringLiteral("1"));
    // Remembered after the fields are filled: a later difference from these texts is what tells
    // the user's entry from the shown one.
    m_shownCount = ui->Edit3->text();
    m_shownPercent = ui->Edit4->text();
    const QString file = m_state.ItemCatalogue[size_t(row)].IFName;
    ui->StatusBar1->setSimpleText(file);
    m_state.ViewerArgs = QLatin1Char(' ') + file;
    ShowItemProperties(file, ui->CheckListBox1->itemText(row));
}

// Shows a sale item, its source and its offer. The order counts: the files are matched before the
// row's file is read, and ShowItemProperties writes the status bar before the offer's source is
// added to it.
void EditorPage::CheckLBoxClick2()
{
    const int row = ui->CheckListBox2->itemIndex();
    if (row < 0)
        return;
    m_state.ActiveList = 0;
    MatchSaleItemFiles();
    const QString file = m_state.SaleItemFiles.value(row);
    ui->StatusBar1->setSimpleText(file);
    const QString item = ui->CheckListBox2->itemText(row);
    const TradeOffer offer = m_offers.value(row);
    // The file that gives the offer: the trader's own, or the parent's or
    // mod file's that the game reads it from.
    m_state.ViewerArgs = QLatin1Char(' ') + (offer.origin == TradeOffer::Own || offer.file.isEmpty() ? currentTraderFile() : offer.file);
    ShowItemProperties(file, item);
    if (offer.origin != TradeOffer::Own) {
        const QString source = QCoreApplication::translate("EditorPage", "предложение: [%1] %2:%3").arg(offer.from, QDir::toNativeSeparators(offer.file)).arg(offer.line);
        const QString shown = ui->StatusBar1->simpleText();
        ui->StatusBar1->setSimpleText(shown.isEmpty() ? source : shown + QStringLiteral("   ") + source);
    }
    // As written, where the line is known: a message names what stands there.
    QString value = offer.value;
    if (offer.line > 0)
        value = TIniFile(offer.file).ValueAtLine(offer.line, item).value_or(offer.value);
    ParseSupplyValue(value, offer.file, offer.line);
    // Taken from the fields and not from the parsed value: if the value could not be read, the
    // fields still hold their earlier texts, and those must not look like the user's changes.
    m_shownCount = ui->Edit3->text();
    m_shownPercent = ui->Edit4->text();
}

// Pairs each sale row with an item file by way of the catalogue. `catalogueFiles` is built in the
// catalogue list's row order so that names and files line up by index.
void EditorPage::MatchSaleItemFiles()
{
    QStringList catalogueFiles;
    for (int i = 0; i < ui->CheckListBox1->count(); ++i)
        catalogueFiles.append(m_state.ItemCatalogue[size_t(i)].IFName);
    m_state.SaleItemFiles = saleItemFiles(ui->CheckListBox1->texts(), catalogueFiles, ui->CheckListBox2->texts());
}

const GameTree *EditorPage::currentTree()
{
    return m_treeRoot.isEmpty() ? nullptr : m_trees.tree(m_treeRoot, quotedValuesOf(m_analysisEdition));
}

// Shows an item's price, slot and quest flag as the tree gives them, and clears the three edited
// flags. A price or slot the item lacks is shown as NoValue in a disabled field; without a tree,
// default properties are shown.
void EditorPage::ShowItemProperties(const QString &file, const QString &item)
{
    const GameTree *tree = currentTree();
    const ItemProperties shown = tree ? readItemProperties(*tree, item, file) : ItemProperties();
    // What the game calls it, the file (and the archive or mod it comes
    // from), then where inherited or overridden values come from.
    const QString name = m_names ? m_names->value(item) : QString();
    QStringList parts{withGameOrigin(file, nativeGamePath(file))};
    parts += shown.sources;
    const QString where = parts.join(QStringLiteral(" ← "));
    // The status bar is rewritten only if there is more to say than the bare file, which the click
    // handlers have already put there. With a name and one source the text reads «name» — file ←
    // source.
    if (!shown.sources.isEmpty() || !name.isEmpty() || where != file)
        ui->StatusBar1->setSimpleText(name.isEmpty() ? where : QStringLiteral("«%1» — %2").arg(name, where));
    m_state.PriceEdited = false;
    m_state.SlotEdited = false; // another item's slot is not this one's
    {
        // Showing the flag is no change of it.
        const QSignalBlocker quiet(ui->CheckBox1);
        ui->CheckBox1->setChecked(shown.quest);
    }
    m_state.QuestEdited = false;
    ui->Edit8->setText(shown.slot ? QString::number(*shown.slot) : Texts::NoValue());
    ui->Edit8->setEnabled(shown.slot.has_value());
    ui->Edit7->setText(shown.price.value_or(Texts::NoValue()));
    ui->Edit7->setEnabled(shown.price.has_value());
}

// Splits an offer's value into the count and probability fields. An unreadable value returns early
// and changes neither field; a count or percentage that is too large is reported, but the fields
// are still filled with what the parser returned.
void EditorPage::ParseSupplyValue(const QString &value, const QString &file, int line)
{
    // The namespace must be spelled out, because inside the class the plain name finds this method
    // and hides the free function.
    const ParsedSupplyValue parsed = Kvelar::ParseSupplyValue(value, missingPercent());
    const QString item = ui->CheckListBox2->itemText(ui->CheckListBox2->itemIndex());
    const QString where = QCoreApplication::translate("EditorPage", "«%1», %2, строка %3").arg(item, QDir::toNativeSeparators(file)).arg(line);
    if (!parsed.conversionError.isEmpty()) {
        // The fields keep what they showed, and a save leaves this offer alone.
        m_platform.showError(QCoreApplication::translate("EditorPage", "Значение «%1» (%2) не читается как количество и вероятность.\n"
                                            "Поля не изменены, предложение при сохранении не записывается.")
                                 .arg(value, where));
        return;
    }
    ui->Edit3->setText(parsed.count);
    if (parsed.countTooLarge)
        m_platform.showError(QCoreApplication::translate("EditorPage", "Количество превышает максимальное значение!"));
    if (!parsed.percentTooLarge.isEmpty())
        m_platform.showError(parsed.percentTooLarge + QStringLiteral(" (") + where + QLatin1Char(')'));
    ui->Edit4->setText(*parsed.percent);
}

QString EditorPage::missingPercent()
{
    const GameTree *tree = currentTree();
    return missingProbabilityPercent(m_analysisEdition, tree && tree->rules() == TreeRules::Dltx);
}

QString EditorPage::SupplyValueText()
{
    return Kvelar::SupplyValueText(ui->Edit3->text(), ui->Edit4->text());
}

// Counts the sale marks afresh, but takes the catalogue's count from the state, where ClickCheck2
// or syncCheckCounters left it. The buttons are enabled first and switched off again only if
// neither list has a mark.
void EditorPage::ClickCheck1()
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

void EditorPage::ClickCheck2()
{
    ui->BitBtn4->setEnabled(true);
    ui->BitBtn9->setEnabled(true);
    m_state.CheckedCatalogueCount = ui->CheckListBox1->checkedCount();
    ui->Label15->setCaption(QString::number(m_state.CheckedCatalogueCount));
    if (m_state.CheckedCatalogueCount == 0 && m_state.CheckedSaleCount == 0)
        ui->BitBtn9->setEnabled(false);
}

// Refuses no step: it uses the signal only to set BitBtn9, which is on for a sale entry
// (ActiveList 0) and off for a catalogue entry (ActiveList 1).
void EditorPage::OnChanging(bool &allowChange)
{
    ui->BitBtn9->setEnabled(m_state.ActiveList != 1);
    allowChange = true;
}

// Runs before the edit handles the key and leaves the key as it is. PriceEdited is not set here
// but in PriceChange, once the text has really been edited.
void EditorPage::Edit7OnKeyPress(QChar &)
{
    ui->BitBtn9->setEnabled(true);
}

void EditorPage::SlotChange()
{
    m_state.SlotEdited = true;
    ui->BitBtn9->setEnabled(true);
}

// Reached by any change of the mark that is not blocked, which is why ShowItemProperties silences
// the box while it shows an item's flag.
void EditorPage::QuestChange()
{
    m_state.QuestEdited = true;
}

void EditorPage::CheckBox1Click()
{
    ui->BitBtn9->setEnabled(true);
}

void EditorPage::PriceChange()
{
    m_state.PriceEdited = true;
    ui->BitBtn9->setEnabled(true);
}

void EditorPage::CountChange()
{
    // As the arrows do: a count means something for an offer only.
    ui->BitBtn9->setEnabled(m_state.ActiveList != 1);
}

