#pragma once

// Small wrappers that give Qt's widgets the events the program's handlers
// are written for: which events fire, and whether they fire when the
// program itself changes a control.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QHash>
#include <memory>

class QButtonGroup;
class QToolButton;

// A label that sizes itself to its text and reports clicks.
class TLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
    // Sets the text and fits the label to it.
    void setCaption(const QString &text);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TBitBtn : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// An edit whose `textChanged` also fires on the program's own changes (only
// when the text really changes), that can take digit keys only, and that
// reports every character key before it is handled.
class TEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(bool digitsOnly READ digitsOnly WRITE setDigitsOnly)
public:
    using QLineEdit::QLineEdit;
    bool digitsOnly() const { return m_digitsOnly; }
    void setDigitsOnly(bool on) { m_digitsOnly = on; }

signals:
    // The handler may change or clear (QChar()) the key.
    void keyPressed(QChar &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool m_digitsOnly = false;
};

// An up-down control attached to an edit: each step asks `changing` first,
// then moves the position by the increment, wrapping round if asked, and
// writes it into the edit.
class TUpDown : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int increment READ increment WRITE setIncrement)
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap)
public:
    explicit TUpDown(QWidget *parent = nullptr);

    int minimum() const { return m_min; }
    void setMinimum(int v) { m_min = v; }
    int maximum() const { return m_max; }
    void setMaximum(int v) { m_max = v; }
    int increment() const { return m_increment; }
    void setIncrement(int v) { m_increment = v; }
    int position() const { return m_position; }
    void setPosition(int v);
    bool wrap() const { return m_wrap; }
    void setWrap(bool on) { m_wrap = on; }

    void setAssociate(TEdit *edit);
    TEdit *associate() const { return m_edit; }

    // One step as a click on an arrow makes it; public for keyboard and tests.
    void stepBy(int direction);

signals:
    // Before each step; a handler may clear `allowChange` to refuse it.
    void changing(bool &allowChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
    TEdit *m_edit = nullptr;
    int m_min = 0, m_max = 100, m_increment = 1, m_position = 0;
    bool m_wrap = false;
};

// A list whose `clicked` fires when the user selects an entry, by mouse or
// keyboard, and never when the program selects one.
class TListBox : public QListWidget
{
    Q_OBJECT
public:
    using QListWidget::QListWidget;

    int itemIndex() const; // the selected row, -1 for none
    void setItemIndex(int row);
    QString itemText(int row) const { return item(row) ? item(row)->text() : QString(); }
    QStringList texts() const;
    void setTexts(const QStringList &texts);

    // What the game calls each entry (by its text, a section name): shown
    // greyed after the entry and as its tooltip; the entry's text, which
    // is what is written, stays as it is.
    void setDisplayNames(std::shared_ptr<const QHash<QString, QString>> names);
    QString displayName(int row) const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    std::shared_ptr<const QHash<QString, QString>> m_names;
};

// A list with a check box per entry; `clickCheck` fires only when the user
// toggles a check mark.
class TCheckListBox : public TListBox
{
    Q_OBJECT
public:
    explicit TCheckListBox(QWidget *parent = nullptr);

    void addEntry(const QString &text); // unchecked
    // Replaces every entry, all unchecked; no check handler runs.
    void setEntries(const QStringList &texts);
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    int checkedCount() const;
    void removeEntry(int row);
    void clearEntries();
    // A short note shown after the entry's text in grey (where it comes
    // from), with a longer tooltip; the entry's text stays its name.
    void setEntryNote(int row, const QString &note, const QString &toolTip);
    QString entryNote(int row) const;

signals:
    void clickCheck();

private:
    bool m_programChange = false;
};

// A choice box whose `clicked` fires when the user picks an entry, not when
// the program fills or clears it.
class TComboBoxEx : public QComboBox
{
    Q_OBJECT
public:
    explicit TComboBoxEx(QWidget *parent = nullptr);
    void clearText() { setCurrentIndex(-1); }
    void clearAll() { clear(); }

signals:
    void clicked();
};

// A check box that reports receiving the input focus.
class TCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

signals:
    void entered();

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// A group of radio buttons whose `clicked` fires whenever the selected entry
// changes, by the user or by the program.
class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
public:
    explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList items() const { return m_items; }
    // Sets the entry texts; keeps the selection and fires nothing.
    void setItems(const QStringList &items);
    int itemIndex() const { return m_index; }
    void setItemIndex(int index);

signals:
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutButtons();
    QButtonGroup *m_group;
    QStringList m_items;
    int m_index = -1;
};

// A status bar with one simple text. A text too long for it is shortened in
// the middle, so that both ends (a chain's first and last files) stay in
// view; the whole text is its tooltip.
class TStatusBar : public QWidget
{
    Q_OBJECT
public:
    explicit TStatusBar(QWidget *parent = nullptr);
    QString simpleText() const { return m_text; }
    void setSimpleText(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void fit();
    QLabel *m_label;
    QString m_text;
};
