#pragma once

#include "app/Page.h"

#include <functional>

class EditorPage;

namespace Kvelar {
class TIniFile;
}

// The page «Настройка»: the edition, the game folder, the traders, and the
// settings file they are kept in.
class SettingsPage : public Page
{
public:
    SettingsPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard, EditorPage &editor);

    void RadioGroupClick();
    void LoadSettings(const QString &editionKey);
    void BitBtn6Click();
    void SaveEditionSettings(const QString &editionKey, Kvelar::TIniFile &settingsIni);
    void BitBtn2Click();
    void BitBtn3Click();
    void ListBox3Click();
    void BitBtn7Click();
    // The modder's text editor for a file at a line, kept as it is typed.
    void EditorCommandChange();
    QString settingsFilePath() const;
    // Called when what was read of a folder is dropped: the pages that show
    // it forget it.
    std::function<void()> forgetPages;
    // The edition the settings file names as shown last; 0 when none.
    int lastEdition() const;

private:
    class QComboBox *m_editorBox = nullptr;
    // An edition switch empties the analysis's and the editor's pages.
    void clearAnalysisAndEditor();
    // Another game folder: what was read of the old one is gone, the
    // traders stay.
    void forgetAnalysis();
    // What both share: the trees, the analysed folder, the other pages' views.
    void dropWhatWasRead();

    EditorPage &m_editor;
};
