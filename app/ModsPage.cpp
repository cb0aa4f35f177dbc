// The page «Моды»: which mod wins, read from the analysed instance.
#include "app/ModsPage.h"

#include "analysis/GameTree.h"
#include "core/Editions.h"
#include "core/GamePaths.h"
#include "core/Platform.h"
#include "gamefs/GameFileSystem.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Kvelar;

namespace {


// Numbers sort as numbers.
class CountItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Column 0 compares the report index kept under Qt::UserRole, columns from 2 up compare their
    // text as integers, and the name column falls back to the base class. As text "10" would come
    // before "9"; as integers 9 comes first. An item outside a tree has no sort column and is
    // treated as column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0)
            return data(0, Qt::UserRole).toInt() < other.data(0, Qt::UserRole).toInt();
        if (column >= 2)
            return text(column).toInt() < other.text(column).toInt();
        return QTreeWidgetItem::operator<(other);
    }
};

// Builds a sortable flat list without a parent; the splitter it is added to takes ownership.
// Columns cannot be dragged, and the last one takes up the spare width.
QTreeWidget *table(const char *name, const QStringList &headers)
{
    auto *list = new QTreeWidget;
    list->setObjectName(QLatin1String(name));
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSortingEnabled(true);
    list->header()->setSectionsMovable(false);
    list->header()->setStretchLastSection(true);
    return list;
}

} // namespace

ModsPage::ModsPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard)
    : Page(controls, platform, shared, std::move(guard))
{
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("ModsSheet"));
    // After «Цены»: the original pages keep their places.
    const int pricesTab = ui->PageControl1->indexOf(ui->PageControl1->findChild<QWidget *>(QStringLiteral("PricesSheet")));
    // The prices page has to be built before this one: if no PricesSheet is found, indexOf gives
    // -1 and this tab would land at 0, ahead of the others.
    const int at = ui->PageControl1->insertTab(pricesTab + 1, m_page, QCoreApplication::translate("ModsPage", "Моды"));
    // Stays hidden until showForGame finds that the analysed folder is an instance.
    ui->PageControl1->setTabVisible(at, false);

    auto *layout = new QVBoxLayout(m_page);
    auto *top = new QHBoxLayout;
    m_button = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView), QCoreApplication::translate("ModsPage", "Найти конфликты"));
    m_button->setObjectName(QStringLiteral("ModsButton"));
    m_button->setToolTip(QCoreApplication::translate("ModsPage", "Какой мод задаёт каждое значение, которое задают несколько модов"));
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("ModsSummary"));
    top->addWidget(m_button);
    top->addWidget(m_summary, 1);
    layout->addLayout(top);

    auto *split = new QSplitter(Qt::Vertical);
    m_mods = table("ModsList", {QCoreApplication::translate("ModsPage", "№"), QCoreApplication::translate("ModsPage", "Мод"), QCoreApplication::translate("ModsPage", "Файлов"), QCoreApplication::translate("ModsPage", "Ключей"), QCoreApplication::translate("ModsPage", "Перекрыто"), QCoreApplication::translate("ModsPage", "Перекрывает")});
    m_mods->sortByColumn(0, Qt::AscendingOrder);
    m_mods->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_mods->header()->resizeSection(1, 230);
    m_conflicts = table("ModConflicts", {QCoreApplication::translate("ModsPage", "Секция"), QCoreApplication::translate("ModsPage", "Ключ"), QCoreApplication::translate("ModsPage", "Значение мода"), QCoreApplication::translate("ModsPage", "В игре"), QCoreApplication::translate("ModsPage", "Откуда в игре")});
    m_conflicts->sortByColumn(0, Qt::AscendingOrder);
    split->addWidget(m_mods);
    split->addWidget(m_conflicts);
    layout->addWidget(split, 1);
    bind(m_button, &QPushButton::clicked, &ModsPage::ModsButtonClick);
    bind(m_mods, &QTreeWidget::itemSelectionChanged, &ModsPage::ModsListSelect);
}

// Mounts the analysed folder afresh and lets isMo2() decide whether the tab is seen. Earlier
// findings are dropped in either case, since they may belong to another game or profile; new ones
// come only from the button.
void ModsPage::showForGame()
{
    const auto fs = m_analysedGame.isEmpty() ? nullptr : mountGameFolder(m_analysedGame, m_state.Mo2Profile);
    const bool instance = fs && fs->isMo2();
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(m_page), instance);
    // Has to come before the summary is set, because it clears that label too.
    forgetConflicts();
    if (instance)
        m_summary->setText(QCoreApplication::translate("ModsPage", "Профиль «%1», модов: %2").arg(fs->profile()).arg(fs->layers().size() - 2));
}

void ModsPage::forgetConflicts()
{
    // The report goes first: clearing the mod list can raise a selection change, and
    // ModsListSelect then finds no keys to list.
    m_report = ConflictReport();
    m_mods->clear();
    m_conflicts->clear();
    m_summary->clear();
}

// Needs both the mounted folder and a readable tree from the last analysis. Old results are
// cleared before that check, so when either is missing the page shows the hint over empty tables
// and not over stale rows.
void ModsPage::ModsButtonClick()
{
    forgetConflicts();
    const auto fs = m_analysedGame.isEmpty() ? nullptr : mountGameFolder(m_analysedGame, m_state.Mo2Profile);
    const GameTree *tree = m_treeRoot.isEmpty() ? nullptr : m_trees.tree(m_treeRoot, quotedValuesOf(m_analysisEdition));
    if (!fs || !tree || !tree->ok()) {
        m_summary->setText(QCoreApplication::translate("ModsPage", "Сначала нажмите «Анализ» на странице «Инфо»."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_report = findConflicts(*fs, *tree);
    QApplication::restoreOverrideCursor();
    m_summary->setText(QCoreApplication::translate("ModsPage", "Профиль «%1», модов: %2; несколько модов задают файлов: %3, ключей: %4")
                           .arg(fs->profile())
                           .arg(m_report.mods.size() - 1)
                           .arg(m_report.files.size())
                           .arg(m_report.keys.size()));
    // With sorting on, a row could move as soon as its sort cell is set. Sorting is turned back on
    // after the loop, which orders the finished list once.
    m_mods->setSortingEnabled(false);
    for (int i = 0; i < int(m_report.mods.size()); ++i) {
        const ModSummary &mod = m_report.mods[i];
        auto *row = new CountItem(m_mods);
        // The place in m_report.mods, which survives any re-sorting of the view. ModsListSelect
        // uses it to get back to the mod; the number shown is one higher, so index 0 reads "1".
        row->setData(0, Qt::UserRole, i);
        row->setText(0, QString::number(i + 1));
        row->setText(1, mod.name);
        row->setToolTip(1, mod.mod);
        row->setText(2, QString::number(mod.files));
        row->setText(3, QString::number(mod.keys));
        row->setText(4, QString::number(mod.overridden));
        row->setText(5, QString::number(mod.overrides));
    }
    m_mods->setSortingEnabled(true);
    for (int c = 2; c < 6; ++c)
        m_mods->resizeColumnToContents(c);
}

// Walks the report's keys and adds at most one line per conflict: the chosen mod's own setting
// beside the winning one. Conflicts the mod takes no part in add nothing.
void ModsPage::ModsListSelect()
{
    m_conflicts->clear();
    const QTreeWidgetItem *row = m_mods->currentItem();
    if (!row)
        return;
    // value() gives an empty summary for an index the report no longer has, so a leftover row
    // cannot read past the end.
    const QString mod = m_report.mods.value(row->data(0, Qt::UserRole).toInt()).mod;
    m_conflicts->setSortingEnabled(false);
    for (const KeyConflict &conflict : std::as_const(m_report.keys)) {
        // Columns 2 and its tooltip come from the chosen mod's setting, 3 and 4 from the winner.
        // If the mod itself wins, both sides show the same value.
        const auto add = [&](const KeySetting &own) {
            auto *line = new QTreeWidgetItem(m_conflicts);
            line->setText(0, conflict.section);
            line->setText(1, conflict.key);
            line->setText(2, own.value);
            line->setToolTip(2, QStringLiteral("%1:%2").arg(shownGamePath(own.file, m_analysedGame)).arg(own.line));
            line->setText(3, conflict.winner.value);
            line->setText(4, conflict.winner.origin);
            line->setToolTip(4, QStringLiteral("%1:%2").arg(shownGamePath(conflict.winner.file, m_analysedGame)).arg(conflict.winner.line));
        };
        // A winning mod needs no search among the losers; going on there could list the key a
        // second time.
        if (conflict.winner.mod == mod) {
            add(conflict.winner);
            continue;
        }
        for (const KeySetting &loser : conflict.losers) {
            if (loser.mod == mod) {
                add(loser);
                break;
            }
        }
    }
    m_conflicts->setSortingEnabled(true);
    // Columns 0 to 3 fit their contents; the last one, the origin, is stretched by the header.
    for (int c = 0; c < 4; ++c)
        m_conflicts->resizeColumnToContents(c);
}
