// Loading and saving the settings of an edition, and switching editions.
#include "core/Editions.h"
#include "core/FixedTexts.h"
#include "core/Platform.h"
#include "app/SettingsPage.h"
#include "core/ShortDate.h"
#include "core/TIniFile.h"
#include "settings/SettingsModel.h"
#include "ui_TForm1.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

using namespace Kvelar;

namespace {

// Trader names serve as keys in a section of their own, so a trader can't collide with the
// edition's own keys, such as the game folder. For the edition key "x" the section is the
// TradersSection text followed by "_x".
QString tradersSection(const QString &editionKey)
{
    return Texts::TradersSection + QLatin1Char('_') + editionKey;
}

} // namespace

QString SettingsPage::settingsFilePath() const
{
    return settingsFileLocation(m_platform.executableDir(), m_platform.userConfigDir());
}

void SettingsPage::RadioGroupClick()
{
    // The group is disabled while an analysis runs; a switch that still
    // arrives is taken back, so the analysis ends on the edition it took.
    if (m_analysisRunning) {
        ui->RadioGroup1->setItemIndex(m_analysisEdition);
        return;
    }
    // LoadSettings appends to ListBox3 and ComboBoxEx1 without emptying them, so both must be
    // empty first: the list is cleared here, the combo box in clearAnalysisAndEditor. Otherwise
    // the traders of two editions would mix.
    ui->ListBox3->clear();
    clearAnalysisAndEditor();
    ui->BitBtn6->setEnabled(false);
    // The switch goes on regardless: the user is told that the edits are lost, and the flag is
    // lowered because the lists are about to be refilled from the file.
    if (m_state.SettingsChanged) {
        m_platform.showInformation(QCoreApplication::translate("SettingsPage", "Изменения не были сохранены!"));
        m_state.SettingsChanged = false;
    }
    const Edition &edition = editionAt(ui->RadioGroup1->itemIndex());
    m_state.EditionName = edition.title();
    // Also sets m_settingsFile, which the check below relies on.
    LoadSettings(edition.key);
    // Shown again at the next start; a file that does not exist yet is
    // left to «Сохранить» to make.
    if (QFileInfo::exists(m_settingsFile) && lastEdition() != ui->RadioGroup1->itemIndex())
        TIniFile(m_settingsFile, IniText::SettingsFile).WriteString(Texts::OptionsSection, Texts::EditionKey, edition.key);
}

int SettingsPage::lastEdition() const
{
    // Asks for the path afresh rather than using m_settingsFile, because the window calls this
    // before the first LoadSettings has set that field.
    const QString key = TIniFile(settingsFilePath(), IniText::SettingsFile).ReadString(Texts::OptionsSection, Texts::EditionKey, QString());
    for (int i = 0; i < int(editions().size()); ++i) {
        // A key that matches no edition, or a missing one, falls through to 0, the first edition,
        // so the result is usable as an index without a check.
        if (editions()[size_t(i)].key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return 0;
}

void SettingsPage::LoadSettings(const QString &editionKey)
{
    ui->BitBtn1->setEnabled(true);
    ui->Edit2->setText(QString());
    // Emptied before the section is looked up, so an edition that was never saved shows no folder
    // instead of the previous edition's.
    m_state.GamePath.clear();
    m_state.Mo2Profile.clear();
    m_settingsFile = settingsFilePath();
    const TIniFile settingsIni(m_settingsFile, IniText::SettingsFile);
    m_addonName = settingsIni.ReadString(editionKey, Texts::AddonNameKey, QString());
    // Just the text "1" switches it on; a missing key or another word such as "true" leaves it
    // off.
    m_addonOn = settingsIni.ReadString(editionKey, Texts::AddonOnKey, QString()) == QLatin1String("1");
    if (!settingsIni.SectionExists(editionKey))
        return;
    m_state.GamePath = settingsIni.ReadString(editionKey, Texts::GamePathKey, QString());
    m_state.Mo2Profile = settingsIni.ReadString(editionKey, Texts::ProfileKey, QString());
    ui->Edit2->setText(m_state.GamePath);
    const QString section = tradersSection(editionKey);
    // The key names are the trader names and their order becomes the row order. From here on row i
    // of ListBox3 and Traders[i] describe the same trader, which saving, clicking and deleting all
    // depend on.
    const QStringList keyList = settingsIni.ReadSection(section);
    const QString dateFormat = m_platform.shortDateFormat();
    // No stored date shows none, rather than the zero date.
    const QDate lastDate = settingsIni.ReadDate(Texts::SystemSection, Texts::LastDateKey, m_state.LastDate, dateFormat,
                                                 m_platform.today().year());
    ui->Label36->setCaption(lastDate.isValid() && lastDate != WorkingState::zeroDate() ? formatShortDate(lastDate, dateFormat) : QString());
    // The table holds 51 traders; a hand-made file with more loads the first 51.
    m_state.TraderCount = int(qMin<qsizetype>(keyList.size(), WorkingState::TradersCapacity));
    for (int i = 0; i < m_state.TraderCount; ++i) {
        m_state.Traders[i].TraderName = keyList[i];
        m_state.Traders[i].TraderPath = settingsIni.ReadString(section, keyList[i], QString());
        ui->ComboBoxEx1->addItem(keyList[i]);
        ui->ListBox3->addItem(keyList[i]);
    }
    // Leaves the box without a name, so that no trader looks chosen after the load.
    ui->ComboBoxEx1->clearText();
}

void SettingsPage::BitBtn6Click()
{
    const QString path = settingsFilePath();
    // Before the first save the folder may not exist yet; mkpath makes the missing levels and does
    // nothing when they are there.
    QDir().mkpath(QFileInfo(path).absolutePath());
    TIniFile settingsIni(path, IniText::SettingsFile);
    // Must run before SettingsChanged is lowered below, because it reads that flag to decide
    // whether the old trader keys are removed.
    SaveEditionSettings(editionAt(ui->RadioGroup1->itemIndex()).key, settingsIni);
    m_state.LastDate = m_platform.today();
    const QString dateFormat = m_platform.shortDateFormat();
    settingsIni.WriteDate(Texts::SystemSection, Texts::LastDateKey, m_state.LastDate, dateFormat);
    ui->Label36->setCaption(formatShortDate(m_state.LastDate, dateFormat));
    ui->BitBtn6->setEnabled(false);
    ui->ComboBoxEx1->clearAll();
    // The editor's trader box is rebuilt from the saved list, so both offer the same names in the
    // same order.
    ui->ComboBoxEx1->addItems(ui->ListBox3->texts());
    ui->ComboBoxEx1->clearText();
    m_state.SettingsChanged = false;
}

void SettingsPage::SaveEditionSettings(const QString &editionKey, TIniFile &settingsIni)
{
    settingsIni.WriteString(editionKey, Texts::GamePathKey, ui->Edit2->text());
    const QString section = tradersSection(editionKey);
    // Writing alone can't remove a trader: with A, B and C in the file and B deleted from the
    // list, writing A and C would leave B to return at the next load. So the old keys go first.
    // Choosing another game folder does not raise the flag, and then the keys are overwritten in
    // place.
    if (m_state.SettingsChanged) {
        for (const QString &name : settingsIni.ReadSection(section))
            settingsIni.DeleteKey(section, name);
    }
    // Pairs the name in row i with the path in Traders[i], so the two must not have drifted apart.
    for (int i = 0; i < ui->ListBox3->count(); ++i)
        settingsIni.WriteString(section, ui->ListBox3->itemText(i), m_state.Traders[i].TraderPath);
    m_state.TraderCount = ui->ListBox3->count();
}
