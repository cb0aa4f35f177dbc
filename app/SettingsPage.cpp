// The settings page: the trader list and the game folder.
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Platform.h"
#include "app/SettingsPage.h"
#include "core/TIniFile.h"
#include "core/EditorCommand.h"
#include <QSignalBlocker>
#include <QLineEdit>
#include <QLabel>
#include <QComboBox>
#include "app/EditorPage.h"
#include "settings/SettingsModel.h"
#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Kvelar;

SettingsPage::SettingsPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard, EditorPage &editor)
    : Page(controls, platform, shared, std::move(guard))
    , m_editor(editor)
{
    bind(ui->ListBox3, &TListBox::clicked, &SettingsPage::ListBox3Click);
    bind(ui->BitBtn2, &QPushButton::clicked, &SettingsPage::BitBtn2Click);
    bind(ui->BitBtn3, &QPushButton::clicked, &SettingsPage::BitBtn3Click);
    bind(ui->BitBtn7, &QPushButton::clicked, &SettingsPage::BitBtn7Click);
    bind(ui->BitBtn6, &QPushButton::clicked, &SettingsPage::BitBtn6Click);
    bind(ui->RadioGroup1, &TRadioGroup::clicked, &SettingsPage::RadioGroupClick);

    // Below the original's controls, in the room they leave.
    auto *label = new QLabel(QCoreApplication::translate("SettingsPage", "Редактор:"), ui->SettingsSheet);
    label->setObjectName(QStringLiteral("EditorCommandLabel"));
    label->setGeometry(6, 404, 60, 16);
    m_editorBox = new QComboBox(ui->SettingsSheet);
    m_editorBox->setObjectName(QStringLiteral("EditorCommand"));
    m_editorBox->setEditable(true);
    // The empty entry is a real choice, not a heading: it stands for the desktop's own program, as
    // the tooltip says.
    m_editorBox->addItem(QString());
    m_editorBox->addItems(editorCommandPresets());
    m_editorBox->setGeometry(68, 400, 333, 22);
    m_editorBox->lineEdit()->setPlaceholderText(QCoreApplication::translate("SettingsPage", "программа рабочего стола"));
    m_editorBox->setToolTip(QCoreApplication::translate("SettingsPage",
        "Чем открывать файл на нужной строке по двойному щелчку в «Проверке» и «Ценах»: {file} — файл, {line} — строка. "
        "Пусто — программа рабочего стола, которая откроет файл без строки."));
    bind(m_editorBox, &QComboBox::currentTextChanged, &SettingsPage::EditorCommandChange);
    {
        // The box is already bound to EditorCommandChange, so without the blocker putting the
        // stored command back would count as typing and write it to the file again.
        const QSignalBlocker quiet(m_editorBox);
        m_editorCommand = TIniFile(settingsFilePath(), IniText::SettingsFile).ReadString(Texts::OptionsSection, QStringLiteral("EditorCommand"), QString());
        m_editorBox->setCurrentText(m_editorCommand);
    }
}

void SettingsPage::EditorCommandChange()
{
    // Runs for each change of the text, so a command typed letter by letter is stored letter by
    // letter. Outer blanks are cut, and a text of blanks alone becomes the empty command. The
    // field is updated even when there is no settings file, so the choice holds for this run.
    m_editorCommand = m_editorBox->currentText().trimmed();
    // Kept in a settings file the modder has; none is made for it.
    if (QFileInfo::exists(settingsFilePath()))
        TIniFile(settingsFilePath(), IniText::SettingsFile).WriteString(Texts::OptionsSection, QStringLiteral("EditorCommand"), m_editorCommand);
}

// The wider of the two resets: it also empties both combo boxes and CheckListBox2, because another
// edition has other traders. forgetAnalysis keeps the names in ComboBoxEx1 and clears the choice
// through the editor page instead.
void SettingsPage::clearAnalysisAndEditor()
{
    ui->Label29->setCaption(QString());
    ui->StatusBar1->setSimpleText(QString());
    for (TLabel *label : {ui->Label2, ui->Label6, ui->Label9, ui->Label14, ui->Label15})
        label->setCaption(QStringLiteral("0"));
    ui->ComboBoxEx1->clearAll();
    ui->ComboBoxEx2->clearAll();
    ui->CheckListBox1->clearEntries();
    ui->CheckListBox2->clearEntries();
    ui->ListBox1->clear();
    ui->ListBox2->clear();
    dropWhatWasRead();
}

void SettingsPage::forgetAnalysis()
{
    ui->Label29->setCaption(QString());
    ui->StatusBar1->setSimpleText(QString());
    for (TLabel *label : {ui->Label2, ui->Label4, ui->Label6, ui->Label9, ui->Label14, ui->Label15})
        label->setCaption(QStringLiteral("0"));
    m_editor.clearTraderChoice();
    ui->CheckListBox1->clearEntries();
    ui->ListBox1->clear();
    ui->ListBox2->clear();
    dropWhatWasRead();
    // While an analysis runs, the button stays as it is, so dropping old results does not
    // re-enable it too early.
    if (!m_analysisRunning)
        ui->BitBtn1->setEnabled(true);
}

void SettingsPage::dropWhatWasRead()
{
    // An empty m_treeRoot is the sign that no folder has been read; BitBtn7Click tests it before
    // it compares folders.
    m_treeRoot.clear();
    m_analysedGame.clear();
    m_trees.clear();
    m_editor.forgetTrees();
    // The window sets this after the page is built, and calling an empty std::function throws,
    // hence the test.
    if (forgetPages)
        forgetPages();
    // The check-mark counters follow the emptied lists.
    m_state.CheckedCatalogueCount = 0;
    m_state.CheckedSaleCount = 0;
}

void SettingsPage::BitBtn2Click()
{
    const QString name = ui->Edit1->text();
    // The name is judged before the file dialog opens, so nobody picks a file for a name that is
    // then refused. A duplicate is wiped from the field, while one that can't be stored stays
    // there to be corrected.
    switch (judgeTraderName(name, ui->ListBox3->texts())) {
    case TraderName::Empty:
        m_platform.showInformation(QCoreApplication::translate("SettingsPage", "Введите имя торговца."));
        return;
    case TraderName::NotStorable:
        m_platform.showInformation(QCoreApplication::translate("SettingsPage", "Недопустимое имя торговца."));
        return;
    case TraderName::Duplicate:
        m_platform.showError(QCoreApplication::translate("SettingsPage", "Имя торговца уже присутствует в списке!"));
        ui->Edit1->setText(QString());
        return;
    case TraderName::Acceptable:
        break;
    }
    OpenFileRequest request;
    request.filter = QCoreApplication::translate("SettingsPage", "ltx-файлы (*.ltx) |*.ltx|Все файлы (*.*) |*.*|");
    request.filterIndex = 1;
    request.title = QCoreApplication::translate("SettingsPage", "Выберите файл");
    request.initialDir = ui->Edit2->text() + Texts::GameData;
    if (const auto file = m_platform.openFile(request)) {
        // Traders is a table of fixed size, so the row is added only once there is room for it. A
        // refusal returns before the list, the table or the typed name is touched.
        if (!traderTableHasRoom(ui->ListBox3->count())) {
            m_platform.showError(Texts::tooManyEntries(WorkingState::TradersCapacity - 1));
            return;
        }
        ui->ListBox3->addItem(name);
        // The new trader's table index is its row: with three traders listed, the fourth lands in
        // row 3 and in Traders[3].
        m_state.LastTraderIndex = ui->ListBox3->count() - 1;
        m_state.Traders[m_state.LastTraderIndex] = {name, storedTraderPath(ui->Edit2->text(), *file)};
        ui->ComboBoxEx1->addItem(name);
        // A Qt combo box makes the first entry it receives the current one; the text is cleared so
        // that adding a trader does not look like choosing it. Later entries leave the current
        // text alone.
        if (ui->ComboBoxEx1->count() == 1)
            ui->ComboBoxEx1->clearText();
        ui->BitBtn3->setEnabled(true);
        ui->BitBtn6->setEnabled(true);
        ui->Edit1->setText(QString());
    }
    m_state.SettingsChanged = true;
}

void SettingsPage::BitBtn3Click()
{
    const int row = ui->ListBox3->itemIndex();
    if (row >= 0) {
        // takeItem takes the item out of the list and hands its ownership to the caller, so it has
        // to be deleted here.
        delete ui->ListBox3->takeItem(row);
        // Qt moves the current row to a neighbour after a removal. Without this, a second press
        // would delete a trader the user never picked.
        ui->ListBox3->setCurrentRow(-1);
        // The table has to lose the same row as the list: of A, B and C with row 1 removed, C
        // moves to row 1 in the list and must be Traders[1] as well.
        removeTraderAt(m_state.Traders, row);
    }
    ui->ComboBoxEx1->clearAll();
    ui->ComboBoxEx1->addItems(ui->ListBox3->texts());
    ui->ComboBoxEx1->clearText();
    ui->Edit1->setText(QString());
    ui->Label11->setCaption(QString());
    ui->BitBtn6->setEnabled(true);
    if (ui->ListBox3->count() == 0) {
        ui->BitBtn3->setEnabled(false);
        ui->ComboBoxEx1->clearAll();
    }
    m_state.SettingsChanged = true;
}

void SettingsPage::ListBox3Click()
{
    const int row = ui->ListBox3->itemIndex();
    // -1 means no row is chosen and would index before the start of Traders.
    if (row < 0)
        return;
    // Built from the current game folder and the stored path, so the label follows a folder that
    // was changed after the trader was added.
    ui->Label11->setCaption(traderFileIn(m_state.GamePath, m_state.Traders[row].TraderPath));
    ui->BitBtn3->setEnabled(true);
}

void SettingsPage::BitBtn7Click()
{
    // A folder that is gone, or a path that names a file, is dropped before the dialog opens,
    // which then gets no start folder. If the dialog is cancelled, a folder that still exists
    // stays as it was.
    const QString existing = resolveExistingPath(nativeGamePath(m_state.GamePath));
    if (existing.isEmpty() || !QFileInfo(existing).isDir())
        m_state.GamePath.clear();
    const QString prompt = Texts::ChooseGameFolder() + QLatin1Char(' ') + m_state.EditionName;
    if (const auto folder = m_platform.chooseFolder(prompt, m_state.GamePath))
        m_state.GamePath = *folder;
    // What was read is dropped only if something was read and the folder differs from the analysed
    // one. Both sides are compared as game folders, so choosing the same one again costs no new
    // analysis.
    if (!m_treeRoot.isEmpty() && gameFolderOf(m_state.GamePath) != m_analysedGame)
        forgetAnalysis();
    ui->Edit2->setText(m_state.GamePath);
    ui->BitBtn6->setEnabled(true);
}
