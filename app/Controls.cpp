/*
 * Provides Qt widgets whose signals and index methods suit the pages: labels, edits, a stepper
 * tied to an edit, lists with check boxes, a radio group and a status line. Check list changes
 * made by the program run under a flag that silences clickCheck, while the radio group's
 * setItemIndex does emit clicked. Notes and display names in lists are painted by one delegate,
 * installed when first needed; it reads notes from the entries and names from a hash shared with
 * the list.
 */
#include "app/Controls.h"

#include <cmath>

#include <QApplication>
#include <QButtonGroup>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QToolButton>
#include <QHelpEvent>
#include <QToolTip>

void TLabel::setCaption(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
}

// A click is a release inside the label; dragging off before letting go cancels it. The mouse
// button is not checked, so any of them counts.
void TLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// Offers each typed character to keyPressed before the edit sees it. A handler may replace the
// character or set it to null to swallow it, so it must be connected directly and finish before
// emit returns. Keys without a single character, and Ctrl or Alt combinations, skip all this.
void TEdit::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.size() != 1 || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar key = text.front();
    emit keyPressed(key);
    // Control characters such as Backspace (8) lie below 0x20 and pass the digits filter, so
    // editing keys still work. The filter looks at the character after the handler, so a
    // replacement must be a digit too.
    const bool printable = key.unicode() >= 0x20;
    if (key.isNull() || (printable && m_digitsOnly && !(key >= u'0' && key <= u'9'))) {
        event->accept();
        return;
    }
    if (key == text.front()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // The edit inserts the event's text, so a replaced character needs a new event; the key code
    // and modifiers stay those of the key pressed.
    QKeyEvent changed(event->type(), event->key(), event->modifiers(), QString(key));
    QLineEdit::keyPressEvent(&changed);
}

TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    // Holding a button repeats the step, and without focus of their own the buttons leave the
    // cursor in the edit.
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { stepBy(+1); });
    connect(m_down, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

// The lower button takes the odd pixel: a height of 25 gives 12 and 13.
void TUpDown::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

// Stores the value as given, without checking the limits; stepBy brings it into range before
// calling. The edit's text is overwritten, including anything typed there.
void TUpDown::setPosition(int v)
{
    m_position = v;
    if (m_edit)
        m_edit->setText(QString::number(v));
}

// The event filter is moved from the old edit to the new one, so only one edit's arrow keys step
// this control. Null detaches it. Neither the position nor the new edit's text changes until the
// next setPosition.
void TUpDown::setAssociate(TEdit *edit)
{
    if (m_edit)
        m_edit->removeEventFilter(this);
    m_edit = edit;
    if (m_edit)
        m_edit->installEventFilter(this);
}

// A handler of changing can refuse the step by clearing allow. It is asked before the edit is
// read, so a text it sets is the one the step starts from. Text that is not a number falls back to
// m_position.
void TUpDown::stepBy(int direction)
{
    bool allow = true;
    emit changing(allow);
    if (!allow)
        return;
    // Start from the edit's number when it holds one, as the platform's
    // control reads its buddy.
    int current = m_position;
    int next = 0;
    bool stepped = false;
    if (m_edit) {
        bool ok = false;
        const int n = m_edit->text().toInt(&ok);
        if (ok) {
            current = n;
        } else {
            // A typed fraction (33,3) steps to the next whole step either way.
            const double x = QString(m_edit->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
            if (ok && m_increment > 0) {
                // With an increment of 5, 33,3 makes 6.66 steps: up goes to 7 steps, 35, and down
                // to 6 steps, 30. A whole number is not aligned this way: 33 goes up to 38.
                const double steps = x / m_increment;
                next = int(direction > 0 ? std::floor(steps) + 1 : std::ceil(steps) - 1) * m_increment;
                stepped = true;
            }
        }
    }
    if (!stepped)
        next = current + direction * m_increment;
    // Wrapping lands exactly on the other limit and carries nothing over: with limits 0 and 100, a
    // step of 5 from 98 gives 0, or 100 without wrapping.
    if (next > m_max)
        next = m_wrap ? m_min : m_max;
    else if (next < m_min)
        next = m_wrap ? m_max : m_min;
    setPosition(next);
}

// Up and Down pressed in the edit act like the buttons; returning true keeps the edit from
// handling them as well. While this control is disabled the keys go to the edit as usual.
bool TUpDown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress && isEnabled()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? +1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Qt keeps the current entry apart from the selection, so an entry that is current but not
// selected counts as none, -1.
int TListBox::itemIndex() const
{
    const QListWidgetItem *current = currentItem();
    return current && current->isSelected() ? currentRow() : -1;
}

// Does not emit clicked, unlike a press or a key move. A row that does not exist leaves no current
// entry, and there is nothing to scroll to.
void TListBox::setItemIndex(int row)
{
    setCurrentRow(row);
    if (QListWidgetItem *it = item(row))
        scrollToItem(it);
}

QStringList TListBox::texts() const
{
    QStringList result;
    for (int i = 0; i < count(); ++i)
        result << item(i)->text();
    return result;
}

void TListBox::setTexts(const QStringList &texts)
{
    clear();
    addItems(texts);
}

// The base class handles the press first, so handlers of clicked already see the new selection.
// Pressing the selected entry again emits clicked once more; empty space and other buttons emit
// nothing.
void TListBox::mousePressEvent(QMouseEvent *event)
{
    QListWidget::mousePressEvent(event);
    QListWidgetItem *hit = itemAt(event->position().toPoint());
    if (!hit || event->button() != Qt::LeftButton)
        return;
    // A press on a check box selects its entry too, as on Windows.
    if (itemIndex() != row(hit))
        setCurrentItem(hit);
    emit clicked();
}

// Emits only if the key moved the selection to another entry, so pressing Up on the first one
// stays silent.
void TListBox::keyPressEvent(QKeyEvent *event)
{
    const int before = itemIndex();
    QListWidget::keyPressEvent(event);
    if (itemIndex() != before && itemIndex() >= 0)
        emit clicked();
}

// Qt reports itemChanged for any change of an entry's data, notes included, without saying which.
// Methods that alter entries therefore set m_programChange, and what remains is taken as a tick by
// the user.
TCheckListBox::TCheckListBox(QWidget *parent)
    : TListBox(parent)
{
    connect(this, &QListWidget::itemChanged, this, [this] {
        if (!m_programChange)
            emit clickCheck();
    });
}

void TCheckListBox::addEntry(const QString &text)
{
    const QScopedValueRollback guard(m_programChange, true);
    auto *entry = new QListWidgetItem(text);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    addItem(entry);
}

void TCheckListBox::setEntries(const QStringList &texts)
{
    clearEntries();
    // The rollback restores the earlier value instead of false, so the flag stays set here after
    // each nested addEntry returns.
    const QScopedValueRollback guard(m_programChange, true);
    setUpdatesEnabled(false);
    for (const QString &text : texts)
        addEntry(text);
    setUpdatesEnabled(true);
}

bool TCheckListBox::isChecked(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry && entry->checkState() == Qt::Checked;
}

// Emits no clickCheck, so the caller has to refresh whatever depends on the ticks. A row that does
// not exist is ignored.
void TCheckListBox::setChecked(int row, bool checked)
{
    const QScopedValueRollback guard(m_programChange, true);
    if (QListWidgetItem *entry = item(row))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::checkedCount() const
{
    int n = 0;
    for (int i = 0; i < count(); ++i)
        n += isChecked(i);
    return n;
}

// takeItem hands the entry over to the caller, hence the delete. Qt makes a neighbour current when
// the current entry goes; if the removed one was selected, the selection is dropped so that no
// other entry takes its place unasked.
void TCheckListBox::removeEntry(int row)
{
    const QScopedValueRollback guard(m_programChange, true);
    const bool wasSelected = itemIndex() == row;
    delete takeItem(row);
    if (wasSelected)
        setCurrentRow(-1);
}

namespace {

constexpr int NoteRole = Qt::UserRole + 1;

} // namespace

// Draws an entry as usual, then, in grey where there is room, its note at
// the right end and what the game calls it right after its text.
class EntryDelegate : public QStyledItemDelegate
{
public:
    // The list is both the source of the names and the parent, so the delegate is deleted along
    // with it.
    explicit EntryDelegate(TListBox *list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString note = index.data(NoteRole).toString();
        const QString name = m_list->displayName(index.row());
        if (note.isEmpty() && name.isEmpty())
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // The style gives the rectangle of the text alone, to the right of any check box. What is
        // left after the entry's own text and a gap of 8 is the room for note and name; a long
        // text makes it negative, and neither is drawn.
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const int used = opt.fontMetrics.horizontalAdvance(opt.text) + 8;
        QRect room = text.adjusted(used, 0, 0, 0);
        painter->save();
        painter->setPen(opt.state & QStyle::State_Selected ? opt.palette.highlightedText().color()
                                                           : opt.palette.color(QPalette::Disabled, QPalette::Text));
        // The note is placed first and the name gets the rest: in a room of 200 a note 60 wide
        // leaves 132. A note that has to be shortened fills the room and leaves none for the name.
        if (!note.isEmpty() && room.width() >= 20) {
            const QString shown = opt.fontMetrics.elidedText(note, Qt::ElideMiddle, room.width());
            painter->drawText(room, Qt::AlignRight | Qt::AlignVCenter, shown);
            room.setRight(room.right() - opt.fontMetrics.horizontalAdvance(shown) - 8);
        }
        if (!name.isEmpty() && room.width() > 8)
            painter->drawText(room, Qt::AlignLeft | Qt::AlignVCenter, opt.fontMetrics.elidedText(name, Qt::ElideRight, room.width()));
        painter->restore();
    }

private:
    TListBox *m_list;
};

namespace {
} // namespace

// The hash is keyed by entry text and shared, not copied; null turns the names off. The entries
// themselves do not change, so the repaint has to be asked for.
void TListBox::setDisplayNames(std::shared_ptr<const QHash<QString, QString>> names)
{
    m_names = std::move(names);
    if (!dynamic_cast<EntryDelegate *>(itemDelegate()))
        setItemDelegate(new EntryDelegate(this));
    viewport()->update();
}

QString TListBox::displayName(int row) const
{
    if (!m_names || !item(row))
        return {};
    return m_names->value(item(row)->text());
}

// A display name takes precedence over the entry's own tooltip. Without one the base class goes on
// and shows the tooltip set by setEntryNote.
bool TListBox::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && m_names) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QListWidgetItem *hit = itemAt(help->pos());
        const QString name = hit ? displayName(row(hit)) : QString();
        if (!name.isEmpty()) {
            QToolTip::showText(help->globalPos(), name, this);
            return true;
        }
    }
    return QListWidget::viewportEvent(event);
}

void TCheckListBox::setEntryNote(int row, const QString &note, const QString &toolTip)
{
    QListWidgetItem *entry = item(row);
    if (!entry)
        return;
    if (!dynamic_cast<EntryDelegate *>(itemDelegate()))
        setItemDelegate(new EntryDelegate(this));
    const QScopedValueRollback guard(m_programChange, true);
    entry->setData(NoteRole, note);
    entry->setToolTip(toolTip);
}

QString TCheckListBox::entryNote(int row) const
{
    const QListWidgetItem *entry = item(row);
    return entry ? entry->data(NoteRole).toString() : QString();
}

void TCheckListBox::clearEntries()
{
    const QScopedValueRollback guard(m_programChange, true);
    clear();
}

// Qt sends activated only for a choice by the user, even if the same entry is picked again;
// setting the index from code does not emit clicked.
TComboBoxEx::TComboBoxEx(QWidget *parent)
    : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, &TComboBoxEx::clicked);
}

void TCheckBox::focusInEvent(QFocusEvent *event)
{
    QCheckBox::focusInEvent(event);
    emit entered();
}

// Qt sends idClicked for the user's clicks but not for setChecked, so setItemIndex emits clicked
// itself. Clicking the button already chosen is not reported.
TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
{
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
        if (id != m_index) {
            m_index = id;
            emit clicked();
        }
    });
}

// With an unchanged count only the texts are replaced, which keeps the buttons and the choice.
// Otherwise all buttons are made anew with their position as id, and the other methods rely on
// that id. An index set before the buttons existed is applied as they are made.
void TRadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    const QList<QAbstractButton *> buttons = m_group->buttons();
    if (buttons.size() == items.size()) {
        for (int i = 0; i < items.size(); ++i)
            m_group->button(i)->setText(items[i]);
        return;
    }
    for (QAbstractButton *b : buttons)
        delete b;
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("%1_item%2").arg(objectName()).arg(i));
        m_group->addButton(b, i);
        b->setChecked(i == m_index);
        // A child added to a parent that is already visible stays hidden until it is shown.
        b->show();
    }
    layoutButtons();
}

// Emits clicked for a change made by the program too, so handlers run as for a user's click. The
// same index returns early, which also stops a handler that sets it again from looping.
void TRadioGroup::setItemIndex(int index)
{
    if (index == m_index)
        return;
    m_index = index;
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
    emit clicked();
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    layoutButtons();
}

void TRadioGroup::layoutButtons()
{
    const QList<QAbstractButton *> buttons = m_group->buttons();
    if (buttons.isEmpty())
        return;
    const int top = 20, bottom = 6;
    // The empty check above keeps this from dividing by zero. At height 100 three buttons get 74 /
    // 3 = 24 each, with tops at 20, 44 and 68; the remaining 2 pixels stay free at the bottom.
    const int rowHeight = (height() - top - bottom) / int(buttons.size());
    for (int i = 0; i < buttons.size(); ++i)
        m_group->button(i)->setGeometry(9, top + i * rowHeight, width() - 18, rowHeight);
}

TStatusBar::TStatusBar(QWidget *parent)
    : QWidget(parent)
    , m_label(new QLabel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label->setFrameShape(QFrame::Panel);
    m_label->setFrameShadow(QFrame::Sunken);
    m_label->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(m_label);
}

void TStatusBar::setSimpleText(const QString &text)
{
    // The full text is kept apart from the label, which may show a shortened one, so widening the
    // bar brings the rest back.
    m_text = text;
    fit();
}

void TStatusBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void TStatusBar::fit()
{
    // The bar's own width: its label is laid out only once it is shown.
    const int room = width() - 12;
    const QString shown = m_label->fontMetrics().elidedText(m_text, Qt::ElideMiddle, qMax(room, 0));
    m_label->setText(shown);
    // The tooltip carries the full text only when the label had to shorten it.
    m_label->setToolTip(shown == m_text ? QString() : m_text);
}
