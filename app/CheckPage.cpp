// The page «Проверка»: the check runs off the window's thread; its
// findings fill a sortable list.
#include "app/CheckPage.h"
#include "core/GamePaths.h"
#include "check/ModCheck.h"
#include "core/RussianCounts.h"
#include "core/Platform.h"
#include "settings/SettingsModel.h"
#include "ui_TForm1.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Kvelar;

namespace {

// Rows sort by line as numbers, the rest as text.
class FindingItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 0 || column == 2)
            return data(column, Qt::UserRole).toLongLong() < other.data(column, Qt::UserRole).toLongLong();
        return QTreeWidgetItem::operator<(other);
    }
};

// Text shortened in the middle, not at its end.
class MiddleElided : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call fills the option from the index first; the elide mode is then changed only for
    // this delegate's column, so the other columns keep the list's own setting.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideMiddle;
    }
};

} // namespace

// Builds the page in code and inserts it as the second tab. The widgets are made without a parent
// and get one when their layouts are joined to the page's layout, which is why they need no
// deletion here. The signals are bound last, when every widget that a handler touches exists.
CheckPage::CheckPage(Ui::TForm1 *controls, Platform &platform, WindowShared &shared, Guard guard,
                     std::function<void()> finished)
    : Page(controls, platform, shared, std::move(guard))
    , m_finished(std::move(finished))
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("CheckSheet"));
    ui->PageControl1->insertTab(1, page, QCoreApplication::translate("CheckPage", "Проверка"));

    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    m_checkButton = new QPushButton(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton), QCoreApplication::translate("CheckPage", "Проверить"));
    m_checkButton->setObjectName(QStringLiteral("CheckButton"));
    m_checkButton->setToolTip(QCoreApplication::translate("CheckPage", "Найти то, на чём игра остановится, до её запуска"));
    m_checkSummary = new QLabel;
    m_checkSummary->setObjectName(QStringLiteral("CheckSummary"));
    top->addWidget(m_checkButton);
    top->addWidget(m_checkSummary, 1);
    layout->addLayout(top);
    // At GAMMA's scale: hundreds of findings, found by what they say.
    auto *filters = new QHBoxLayout;
    m_filter = new QLineEdit;
    m_filter->setObjectName(QStringLiteral("CheckFilter"));
    m_filter->setPlaceholderText(QCoreApplication::translate("CheckPage", "Найти: текст, код или файл"));
    m_filter->setClearButtonEnabled(true);
    m_errorsOnly = new QCheckBox(QCoreApplication::translate("CheckPage", "Только ошибки"));
    m_errorsOnly->setObjectName(QStringLiteral("CheckErrorsOnly"));
    m_thisFile = new QCheckBox(QCoreApplication::translate("CheckPage", "Только этот файл"));
    m_thisFile->setObjectName(QStringLiteral("CheckThisFile"));
    m_thisFile->setToolTip(QCoreApplication::translate("CheckPage", "Только находки в файле выбранной строки"));
    m_code = new QComboBox;
    m_code->setObjectName(QStringLiteral("CheckCode"));
    m_code->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_code->setToolTip(QCoreApplication::translate("CheckPage", "Находки каждого кода; выбранный код оставляет только свои"));
    m_shown = new QLabel;
    m_shown->setObjectName(QStringLiteral("CheckShown"));
    filters->addWidget(m_filter, 1);
    filters->addWidget(m_code);
    filters->addWidget(m_errorsOnly);
    filters->addWidget(m_thisFile);
    filters->addWidget(m_shown);
    layout->addLayout(filters);

    m_checkList = new QTreeWidget;
    m_checkList->setObjectName(QStringLiteral("CheckList"));
    m_checkList->setHeaderLabels({QString(), QCoreApplication::translate("CheckPage", "Файл"), QCoreApplication::translate("CheckPage", "Строка"), QCoreApplication::translate("CheckPage", "Сообщение")});
    m_checkList->setRootIsDecorated(false);
    m_checkList->setUniformRowHeights(true);
    m_checkList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_checkList->setSortingEnabled(true);
    // Column 0 holds the severity and order key, so the list starts with errors above warnings
    // until the user picks another column.
    m_checkList->sortByColumn(0, Qt::AscendingOrder);
    m_checkList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_checkList->header()->resizeSection(1, 190);
    m_checkList->header()->resizeSection(2, 50);
    m_checkList->setWordWrap(false);
    // Paths of one folder differ at their end: keep the file's name in view.
    m_checkList->setItemDelegateForColumn(1, new MiddleElided(m_checkList));
    layout->addWidget(m_checkList, 1);
    // The shortcut works only while the list itself has the focus, so Ctrl+C in the filter field
    // still copies the field's text.
    m_checkCopy = new QShortcut(QKeySequence::Copy, m_checkList, nullptr, nullptr, Qt::WidgetShortcut);
    bind(m_checkButton, &QPushButton::clicked, &CheckPage::CheckButtonClick);
    bind(m_checkList, &QTreeWidget::itemDoubleClicked, &CheckPage::CheckListDoubleClick);
    bind(m_checkCopy, &QShortcut::activated, &CheckPage::CopyFindings);
    bind(m_filter, &QLineEdit::textChanged, &CheckPage::FilterChange);
    bind(m_errorsOnly, &QCheckBox::toggled, &CheckPage::FilterChange);
    // This uses clicked, not toggled: ThisFileClick, forgetFindings and showCheckReport clear the
    // switch with setChecked, and that must not start the handler again.
    bind(m_thisFile, &QCheckBox::clicked, &CheckPage::ThisFileClick);
    // The activated signal comes only from a choice by the user. FilterChange empties and refills
    // this box on each run, and a signal for index changes would call it again from inside itself.
    bind(m_code, &QComboBox::activated, &CheckPage::FilterChange);
}

// The path is taken at the moment of the click, so selecting another row later does not change
// what is shown. An empty m_thisFilePath means that findings of all files pass.
void CheckPage::ThisFileClick()
{
    m_thisFilePath.clear();
    if (m_thisFile->isChecked()) {
        const QTreeWidgetItem *row = m_checkList->currentItem();
        // Without a current row there is no file to take: the switch goes back off, a hint
        // replaces the counter, and the rows stay as they were.
        if (!row) {
            m_thisFile->setChecked(false);
            m_shown->setText(QCoreApplication::translate("CheckPage", "Выберите находку в списке."));
            return;
        }
        // A row's place in the list changes with sorting, so column 3 carries the finding's index
        // in m_checkFindings. The other methods look findings up in the same way.
        m_thisFilePath = m_checkFindings.value(row->data(3, Qt::UserRole).toInt()).file;
    }
    FilterChange();
}

// Hides or shows the existing rows without rebuilding them, then refills the code box. It runs
// after each filter change and at the end of showCheckReport, and needs m_checkFindings to match
// the rows.
void CheckPage::FilterChange()
{
    // An empty field gives no words, and all_of over no words is true, so every row passes the
    // text filter.
    const QStringList words = m_filter->text().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The chosen code has to be read before the box is cleared below; the first entry carries an
    // empty string, which stands for no code filter.
    const QString code = m_code->currentData().toString();
    int shown = 0;
    // The counts per code are of what the other filters keep, so that the
    // list says where to look next.
    QMap<QString, int> codes;
    for (int i = 0; i < m_checkList->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = m_checkList->topLevelItem(i);
        const Finding &f = m_checkFindings.at(row->data(3, Qt::UserRole).toInt());
        // Every word somewhere in the row: its message, its code, its file.
        const QString text = row->text(1) + QLatin1Char(' ') + row->text(3);
        const bool kept = (!m_errorsOnly->isChecked() || f.severity == Severity::Error)
                          && (m_thisFilePath.isEmpty() || f.file == m_thisFilePath)
                          && std::all_of(words.cbegin(), words.cend(), [&](const QString &w) { return text.contains(w, Qt::CaseInsensitive); });
        // Counted before the code filter is applied. If the other filters keep 3 findings of code
        // A and 2 of code B and A is chosen, the box still offers 5 in all, 3 for A and 2 for B,
        // while 3 rows are visible.
        if (kept)
            ++codes[f.code];
        const bool keep = kept && (code.isEmpty() || f.code == code);
        row->setHidden(!keep);
        shown += keep ? 1 : 0;
    }
    if (!code.isEmpty() && !codes.contains(code))
        codes.insert(code, 0); // the chosen code stays choosable
    // QMap iterates by key, so the codes appear in sorted order, with the entry for all codes
    // added ahead of them.
    m_code->clear();
    int total = 0;
    for (const int n : std::as_const(codes))
        total += n;
    m_code->addItem(QCoreApplication::translate("CheckPage", "Все коды (%1)").arg(total), QString());
    for (auto it = codes.cbegin(); it != codes.cend(); ++it)
        m_code->addItem(QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value()), it.key());
    // findData gives -1 when it finds nothing; the maximum turns that into entry 0, all codes.
    m_code->setCurrentIndex(std::max(0, m_code->findData(code)));
    m_shown->setText(QCoreApplication::translate("CheckPage", "показано %1 из %2").arg(shown).arg(m_checkList->topLevelItemCount()));
}

// Blocks until the worker has finished. The finished handler clears m_checkThread, so a pointer
// still set here means the handler has not run and will not run once the page is gone; the thread
// is therefore deleted here.
CheckPage::~CheckPage()
{
    if (m_checkThread) {
        m_checkThread->wait();
        delete m_checkThread;
    }
}

// Rows and findings are dropped together, because each row holds an index into m_checkFindings.
// The filter text and the errors switch stay as the user set them, while the chosen code and file
// go with the old findings.
void CheckPage::forgetFindings()
{
    m_checkList->clear();
    m_checkFindings.clear();
    m_checkSummary->setText(QString());
    m_shown->clear();
    m_code->clear();
    m_thisFile->setChecked(false);
    m_thisFilePath.clear();
}

// Copies all the check needs into a request, runs it on a worker thread and shows the report when
// the thread has finished. The worker touches neither widgets nor m_state, so the user can go on
// changing settings meanwhile.
void CheckPage::CheckButtonClick()
{
    if (m_checkRunning)
        return;
    CheckRequest request;
    request.gamePath = m_state.GamePath;
    request.edition = ui->RadioGroup1->itemIndex();
    // The two lists run in parallel: entry i of traderFiles and entry i of traderNames belong to
    // the same trader.
    for (int i = 0; i < m_state.TraderCount; ++i) {
        request.traderFiles.append(traderFileIn(m_state.GamePath, m_state.Traders[size_t(i)].TraderPath));
        request.traderNames.append(m_state.Traders[size_t(i)].TraderName);
    }

    m_checkRunning = true;
    m_checkButton->setEnabled(false);
    m_checkSummary->setText(QCoreApplication::translate("CheckPage", "Ждите..."));
    m_checkList->clear();
    // The tree of a large mod takes a while to read: the window stays alive.
    auto report = std::make_shared<CheckReport>();
    // The request is captured by copy and the report by shared pointer, so both outlive this
    // method. The worker writes the report and the handler below reads it only after the thread's
    // work is over.
    QThread *worker = QThread::create([request, report] { *report = runModCheck(request); });
    m_checkThread = worker;
    // Passing this as the context makes the handler run in the page's thread, where widgets may be
    // touched, and drops the connection when the page is destroyed. The captured gamePath keeps
    // the shown paths tied to the folder that was checked, even if the setting has changed since.
    connect(worker, &QThread::finished, this, [this, worker, report, gamePath = request.gamePath] {
        // Cleared before the thread object is given up to deleteLater, so that the destructor
        // never waits on or deletes it a second time.
        m_checkThread = nullptr;
        worker->deleteLater();
        showCheckReport(*report, gamePath);
        m_checkRunning = false;
        m_checkButton->setEnabled(true);
        m_finished();
    });
    worker->start();
}

// Stores the findings first, since the rows hold indexes into them and FilterChange reads them.
// The file switch is reset because its path came from the previous findings; the filter text,
// errors switch and chosen code carry over to the new ones.
void CheckPage::showCheckReport(const CheckReport &report, const QString &gamePath)
{
    m_checkGamePath = gamePath;
    m_checkFindings = report.findings;
    m_thisFile->setChecked(false);
    m_thisFilePath.clear();
    // A check that did not run shows only its error text; CheckButtonClick has already emptied the
    // list.
    if (!report.ran) {
        m_checkSummary->setText(report.error);
        return;
    }
    m_checkSummary->setText(QCoreApplication::translate("CheckPage", "Правила: %1   %2, %3   %4, %5")
                                .arg(report.rules == TreeRules::Dltx ? QStringLiteral("DLTX") : QCoreApplication::translate("CheckPage", "оригинальные"),
                                     fileCount(report.files), sectionCount(report.sections), errorCount(report.errors()),
                                     warningCount(report.warnings())));
    const QIcon error = QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
    QList<QTreeWidgetItem *> rows;
    rows.reserve(report.findings.size());
    // Counts findings in report order. A warning followed by two errors gets the keys 2^40, 1 and
    // 2, so both errors sort above the warning and each group keeps its report order.
    qint64 order = 0;
    for (const Finding &f : report.findings) {
        auto *row = new FindingItem;
        const bool isError = f.severity == Severity::Error;
        row->setIcon(0, isError ? error : warning);
        row->setToolTip(0, isError ? QCoreApplication::translate("CheckPage", "ошибка") : QCoreApplication::translate("CheckPage", "предупреждение"));
        // Errors first, then the order of the tree.
        row->setData(0, Qt::UserRole, (isError ? 0 : (qint64(1) << 40)) + order++);
        row->setText(1, shownPath(f.file, gamePath));
        row->setToolTip(1, QDir::toNativeSeparators(f.file));
        row->setText(2, f.line > 0 ? QString::number(f.line) : QString()); // the file as a whole
        row->setData(2, Qt::UserRole, f.line);
        // The code is part of the visible text, which lets the filter field find it; the tooltip
        // below has the message alone.
        row->setText(3, f.message + QStringLiteral(" [") + f.code + QLatin1Char(']'));
        row->setToolTip(3, f.message);
        row->setData(3, Qt::UserRole, int(order - 1)); // its place in m_checkFindings
        rows.append(row);
    }
    // Sorting is off while the batch goes in, so rows are not moved during insertion. Switching it
    // on again sorts once by the column and direction the header shows, which keeps the user's
    // choice from the previous check.
    m_checkList->setSortingEnabled(false);
    m_checkList->addTopLevelItems(rows);
    m_checkList->setSortingEnabled(true);
    // The file column as wide as its paths, up to a third of the list.
    const QFontMetrics metrics(m_checkList->font());
    int widest = 0;
    for (const QTreeWidgetItem *row : std::as_const(rows))
        widest = std::max(widest, metrics.horizontalAdvance(row->text(1)));
    // In a list 900 wide, paths of 400 ask for 416 and get 300. In a list 300 wide a third is only
    // 100, so the inner maximum raises the upper limit to 190; std::clamp requires that it is not
    // below the lower one.
    m_checkList->header()->resizeSection(1, std::clamp(widest + 16, 190, std::max(190, m_checkList->width() / 3)));
    // Applies the filters that carried over to the new rows and fills the code box and the
    // counter.
    FilterChange();
}

void CheckPage::CheckListDoubleClick()
{
    const QTreeWidgetItem *row = m_checkList->currentItem();
    if (!row)
        return;
    const QString file = m_checkFindings.value(row->data(3, Qt::UserRole).toInt()).file;
    if (!openAtLine(file, m_checkFindings.value(row->data(3, Qt::UserRole).toInt()).line))
        m_platform.showError(QCoreApplication::translate("CheckPage", "Не могу запустить %1!").arg(m_platform.viewerName()));
}

void CheckPage::CopyFindings()
{
    // In the list's order, as the compilers print them: ready for a forum post.
    QStringList lines;
    // Walks the rows from top to bottom, so the copied lines follow the current sorting and not
    // the order in which they were selected.
    for (int i = 0; i < m_checkList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_checkList->topLevelItem(i);
        if (!row->isSelected())
            continue;
        lines.append(findingLine(m_checkFindings.value(row->data(3, Qt::UserRole).toInt()), m_checkGamePath));
    }
    // With nothing selected the clipboard keeps what it had.
    if (!lines.isEmpty())
        m_platform.setClipboardText(lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}
