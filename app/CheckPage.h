#pragma once

#include "app/Page.h"
#include "check/ModCheck.h"

#include <QList>

class QLabel;
class QPushButton;
class QShortcut;
class QThread;
class QTreeWidget;

// The page «Проверка»: runs the mod check on the game folder, edition and
// traders of the settings page, off the window's thread, and lists what it
// found.
class CheckPage : public Page
{
public:
    // `finished`: called once the findings are shown.
    CheckPage(Ui::TForm1 *controls, Kvelar::Platform &platform, WindowShared &shared, Guard guard,
              std::function<void()> finished);
    // A check still reading the tree ends before the page goes.
    ~CheckPage() override;

    void CheckButtonClick();
    void CheckListDoubleClick();
    void CopyFindings();
    // Shows the findings the filter field, the switches and the code keep.
    void FilterChange();
    // «Только этот файл»: the file of the chosen row, or all files again.
    void ThisFileClick();
    // Another game folder or edition: the findings of the old one go.
    void forgetFindings();

private:
    void showCheckReport(const Kvelar::CheckReport &report, const QString &gamePath);

    std::function<void()> m_finished;
    QPushButton *m_checkButton = nullptr;
    QLabel *m_checkSummary = nullptr;
    QTreeWidget *m_checkList = nullptr;
    class QLineEdit *m_filter = nullptr;   // text, code or file
    class QCheckBox *m_errorsOnly = nullptr;
    class QCheckBox *m_thisFile = nullptr; // only the findings of the chosen row's file
    QString m_thisFilePath;                // that file, taken when the switch is set
    class QComboBox *m_code = nullptr;     // every code with its count; one chosen keeps only its findings
    QLabel *m_shown = nullptr;             // rows shown of all
    QShortcut *m_checkCopy = nullptr; // Ctrl+C on the findings
    bool m_checkRunning = false;
    QThread *m_checkThread = nullptr; // the running check, waited for on closing
    QString m_checkGamePath;          // the game folder the shown findings belong to
    QList<Kvelar::Finding> m_checkFindings; // the shown findings, rows by place
};
