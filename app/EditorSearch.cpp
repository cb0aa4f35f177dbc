// The editor page's file viewer button and its two list search boxes.
#include "core/GamePaths.h"
#include "core/Platform.h"
#include "app/EditorPage.h"
#include <QRegularExpression>
#include <algorithm>
#include "ui_TForm1.h"

#include <QCoreApplication>

using namespace Kvelar;

namespace {

// Selects the first entry that begins with `text`, any letter case; the
// list's click handler does not run.
// The first entry whose section name starts with `text`; else the first
// whose game name has a word that does, in either letter case.
void selectByPrefix(TListBox *list, const QString &text)
{
    if (text.isEmpty())
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            list->setItemIndex(i);
            return;
        }
    }
    static const QRegularExpression separators(QStringLiteral("[\\s,.;:()\\[\\]«»\"'/-]+"));
    for (int i = 0; i < list->count(); ++i) {
        const QStringList words = list->displayName(i).split(separators, Qt::SkipEmptyParts);
        if (std::any_of(words.cbegin(), words.cend(), [&](const QString &w) { return w.startsWith(text, Qt::CaseInsensitive); })) {
            list->setItemIndex(i);
            return;
        }
    }
}

} // namespace

void EditorPage::BitBtn8Click()
{
    TListBox *list = m_state.ActiveList == 0 ? ui->CheckListBox2 : ui->CheckListBox1;
    const int row = list->itemIndex();
    if (row < 0)
        return;
    m_platform.setClipboardText(list->itemText(row));
    // The game's paths may differ in letter case from the disk.
    QString path = nativeGamePath(m_state.ViewerArgs.mid(1));
    const QString onDisk = resolveExistingPath(path);
    if (!onDisk.isEmpty())
        path = onDisk;
    if (!openAtLine(path, 1))
        m_platform.showError(QCoreApplication::translate("EditorPage", "Не могу запустить %1!").arg(m_platform.viewerName()));
    m_state.SettingsChanged = true;
}

void EditorPage::OnChange1()
{
    selectByPrefix(ui->CheckListBox1, ui->Edit5->text());
}

void EditorPage::OnChange2()
{
    selectByPrefix(ui->CheckListBox2, ui->Edit6->text());
}
