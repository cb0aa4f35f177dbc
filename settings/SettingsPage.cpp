// The settings page: the trader list and the game folder.
#include "core/FixedTexts.h"
#include "core/GamePaths.h"
#include "core/Platform.h"
#include "app/TForm1.h"
#include "core/TextCodec.h"
#include "ui_TForm1.h"

#include <QFileInfo>

using namespace Kvelar;

namespace {

// A name the settings file can hold as a key and give back unchanged, in
// its code page.
bool isStorableTraderName(const QString &name)
{
    // A name has to pass both tests: the key rules alone would let through a letter that code page
    // 1251 lacks, and encodeText then gives no value.
    return isStorableKeyName(name) && encodeText(name, Encoding::Cp1251).has_value();
}

} // namespace

void TForm1::BitBtn2Click()
{
    const QString name = ui->Edit1->text();
    if (name.isEmpty()) {
        m_platform.showInformation(QStringLiteral("Введите имя торговца."));
        return;
    }
    if (!isStorableTraderName(name)) {
        m_platform.showInformation(QStringLiteral("Недопустимое имя торговца."));
        return;
    }
    // Names are compared in lower case, so «Сидорович» is refused when «сидорович» is listed. The
    // typed text is cleared here, unlike after the two refusals above.
    for (int i = 0; i < ui->ListBox3->count(); ++i) {
        if (ui->ListBox3->itemText(i).toLower() == name.toLower()) {
            m_platform.showError(QStringLiteral("Имя торговца уже присутствует в списке!"));
            ui->Edit1->setText(QString());
            return;
        }
    }
    OpenFileRequest request;
    request.filter = QStringLiteral("ltx-файлы (*.ltx) |*.ltx|Все файлы (*.*) |*.*|");
    request.filterIndex = 1;
    request.title = QStringLiteral("Выберите файл");
    request.initialDir = ui->Edit2->text() + Texts::GameData;
    if (const auto file = m_platform.openFile(request)) {
        if (ui->ListBox3->count() >= WorkingState::TradersCapacity) {
            m_platform.showError(Texts::tooManyEntries(WorkingState::TradersCapacity - 1));
            return;
        }
        ui->ListBox3->addItem(name);
        // The new row's number is also its slot in Traders: with three rows after the insert the
        // record goes to slot 2. ListBox3Click and BitBtn3Click rely on this match.
        m_state.LastTraderIndex = ui->ListBox3->count() - 1;
        m_state.Traders[m_state.LastTraderIndex] = {name, *file};
        ui->ComboBoxEx1->addItem(name);
        if (ui->ComboBoxEx1->count() == 1)
            ui->ComboBoxEx1->clearText();
        ui->BitBtn3->setEnabled(true);
        ui->BitBtn6->setEnabled(true);
        ui->Edit1->setText(QString());
    }
    m_state.SettingsChanged = true;
}

void TForm1::BitBtn3Click()
{
    const int row = ui->ListBox3->itemIndex();
    if (row >= 0) {
        delete ui->ListBox3->takeItem(row);
        ui->ListBox3->setCurrentRow(-1);
        // Closes the gap so that slots keep matching rows: with row 1 gone, slot 2 moves to 1, 3
        // to 2 and so on. The bound i + 1 keeps the read inside the array.
        for (int i = row; i + 1 < WorkingState::TradersCapacity; ++i)
            m_state.Traders[i] = m_state.Traders[i + 1];
        // The shift leaves the last slot as it was, so without this a full table would hold its
        // last trader twice.
        m_state.Traders[WorkingState::TradersCapacity - 1] = {};
    }
    ui->ComboBoxEx1->clearAll();
    // Refilled from the list box, so both controls show the same names in the same order.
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

void TForm1::ListBox3Click()
{
    const int row = ui->ListBox3->itemIndex();
    // Without a selected row the index is negative and must not reach Traders.
    if (row < 0)
        return;
    ui->Label11->setCaption(m_state.Traders[row].TraderPath);
    ui->BitBtn3->setEnabled(true);
}

void TForm1::BitBtn7Click()
{
    const QString existing = resolveExistingPath(nativeGamePath(m_state.GamePath));
    // A stored path that no longer leads to a folder is dropped before the dialog opens, and it
    // stays dropped if the user cancels.
    if (existing.isEmpty() || !QFileInfo(existing).isDir())
        m_state.GamePath.clear();
    const QString prompt = Texts::ChooseGameFolder + QLatin1Char(' ') + m_state.EditionName;
    if (const auto folder = m_platform.chooseFolder(prompt, m_state.GamePath))
        m_state.GamePath = *folder;
    ui->Edit2->setText(m_state.GamePath);
    ui->BitBtn6->setEnabled(true);
}
