// The control wrappers: which events fire, and when the program's own
// changes fire them.
#include "app/Controls.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

// Separates what the user does from what the program does: setters are called directly, user input
// is sent as QTest events or through Qt's own user signals, and a QSignalSpy counts what each
// wrapper emits. Every test builds its own controls, so the slots do not depend on one another.
// Lists and the check box are shown first and waited for, because mouse positions and focus need a
// window on screen.
class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void radioGroupClicksOnProgramSelection();
    void digitsOnlyEdit_data();
    void digitsOnlyEdit();
    void keyPressSeenAndChangeable();
    void listClickOnlyByUser();
    void checkListCheckOnlyByUser();
    void comboClickOnlyByUser();
    void checkBoxReportsFocus();
    void upDownSteps_data();
    void upDownSteps();
    void upDownAsksFirst();
};

// Unlike the lists and the combo box below, the radio group does report a selection made by the
// program, provided the index really changes.
void TestControls::radioGroupClicksOnProgramSelection()
{
    TRadioGroup group;
    group.setItems({"a", "b", "c"});
    QSignalSpy clicks(&group, &TRadioGroup::clicked);
    group.setItemIndex(0);
    QCOMPARE(clicks.count(), 1);
    group.setItemIndex(0); // no change, no click
    QCOMPARE(clicks.count(), 1);
    group.setItems({"x", "y", "z"}); // new texts fire nothing, keep selection
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(group.itemIndex(), 0);
    // Looked up after the last setItems(), and the text check confirms that this button belongs to
    // the new set.
    auto *second = group.findChildren<QRadioButton *>().at(1);
    QCOMPARE(second->text(), QString("y"));
    // click() both toggles the button and emits its own click; the group must report the two as
    // one.
    second->click(); // the user
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(group.itemIndex(), 1);
}

void TestControls::digitsOnlyEdit_data()
{
    QTest::addColumn<bool>("digitsOnly");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("digits") << true << "12a3-" << "123";
    QTest::newRow("free") << false << "12a3-" << "12a3-";
}

void TestControls::digitsOnlyEdit()
{
    QFETCH(bool, digitsOnly);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    TEdit edit;
    edit.setDigitsOnly(digitsOnly);
    QTest::keyClicks(&edit, typed);
    QCOMPARE(edit.text(), result);
    // Backspace arrives as a key press too, so a filter that let through nothing but digits would
    // break editing. "123" becomes "12".
    QTest::keyClick(&edit, Qt::Key_Backspace); // editing keys still work
    QCOMPARE(edit.text(), result.chopped(1));
}

void TestControls::keyPressSeenAndChangeable()
{
    TEdit edit;
    edit.setDigitsOnly(true);
    QStringList seen;
    // The key is passed by reference and the connection is direct, so a change made in the handler
    // is back in the edit before the character is inserted. Here 1 passes, x is dropped and 9
    // becomes 8, which gives "18".
    connect(&edit, &TEdit::keyPressed, this, [&](QChar &key) {
        seen << QString(key);
        if (key == u'9')
            key = u'8';
    });
    QTest::keyClicks(&edit, "1x9");
    QCOMPARE(seen, (QStringList{"1", "x", "9"})); // even a refused key is seen
    QCOMPARE(edit.text(), QString("18"));
}

void TestControls::listClickOnlyByUser()
{
    TListBox list;
    list.addItems({"a", "b", "c"});
    list.resize(100, 100);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy clicks(&list, &TListBox::clicked);
    list.setItemIndex(1);
    QCOMPARE(clicks.count(), 0);
    QCOMPARE(list.itemIndex(), 1);
    // Item views take mouse events on their viewport, and visualItemRect() uses the viewport's
    // coordinates.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(list.itemIndex(), 2);
    QTest::keyClick(&list, Qt::Key_Up);
    QCOMPARE(clicks.count(), 2);
    QCOMPARE(list.itemIndex(), 1);
    // Home moves from row 1 to row 0 and is the third click; the Up after it changes nothing and
    // must not count.
    QTest::keyClick(&list, Qt::Key_Home);
    QTest::keyClick(&list, Qt::Key_Up); // already at the top: nothing selected anew
    QCOMPARE(clicks.count(), 3);
    list.clear();
    QCOMPARE(list.itemIndex(), -1);
}

void TestControls::checkListCheckOnlyByUser()
{
    TCheckListBox list;
    list.setEntries({"a", "b"});
    list.resize(100, 100);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy checks(&list, &TCheckListBox::clickCheck);
    list.setChecked(0, true);
    list.addEntry("c");
    list.removeEntry(2);
    QCOMPARE(checks.count(), 0);
    QCOMPARE(list.checkedCount(), 1);

    // The user toggles the second entry's box by mouse, then by keyboard.
    const QRect row = list.visualItemRect(list.item(1));
    // The click has to land on the box at the row's left edge; the centre of the row would hit the
    // text instead.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    QCOMPARE(checks.count(), 1);
    QVERIFY(list.isChecked(1));
    QCOMPARE(list.itemIndex(), 1); // and selects the entry
    // Space acts on the current entry, which the mouse click has just set.
    QTest::keyClick(&list, Qt::Key_Space);
    QCOMPARE(checks.count(), 2);
    QVERIFY(!list.isChecked(1));

    // Removing the selected entry leaves no selection.
    list.setItemIndex(1);
    list.removeEntry(1);
    QCOMPARE(list.itemIndex(), -1);
}

void TestControls::comboClickOnlyByUser()
{
    TComboBoxEx combo;
    QSignalSpy clicks(&combo, &TComboBoxEx::clicked);
    // Qt selects the first item when an empty combo box is filled and reports an index change, so
    // the click must not be tied to that signal.
    combo.addItems({"a", "b"});
    combo.setCurrentIndex(1);
    combo.clearText();
    QCOMPARE(combo.currentText(), QString());
    combo.clearAll();
    QCOMPARE(clicks.count(), 0);
    combo.addItems({"a", "b"});
    // QComboBox emits this signal for a user's choice and not for setCurrentIndex(), so sending it
    // by hand stands in for opening the popup.
    emit combo.activated(1); // what the popup sends when the user picks
    QCOMPARE(clicks.count(), 1);
}

void TestControls::checkBoxReportsFocus()
{
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *box = new TCheckBox(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The focus is parked elsewhere first: a widget that already has it gets no focus event from
    // setFocus().
    other->setFocus();
    QSignalSpy entered(box, &TCheckBox::entered);
    box->setChecked(true); // checking is no focus
    QCOMPARE(entered.count(), 0);
    box->setFocus(Qt::TabFocusReason);
    QCOMPARE(entered.count(), 1);
}

void TestControls::upDownSteps_data()
{
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("result");
    QTest::newRow("count up") << 1 << 999 << 1 << "1" << +1 << "2";
    QTest::newRow("count wraps up") << 1 << 999 << 1 << "999" << +1 << "1";
    QTest::newRow("count wraps down") << 1 << 999 << 1 << "1" << -1 << "999";
    QTest::newRow("count from typed text") << 1 << 999 << 1 << "41" << +1 << "42";
    QTest::newRow("percent down") << 10 << 100 << 10 << "100" << -1 << "90";
    QTest::newRow("percent wraps up") << 10 << 100 << 10 << "100" << +1 << "10";
    QTest::newRow("percent wraps down") << 10 << 100 << 10 << "10" << -1 << "100";
    // A typed fraction steps to the next whole step either way.
    QTest::newRow("percent down from a fraction") << 10 << 100 << 10 << "33,3" << -1 << "30";
    QTest::newRow("percent up from a fraction") << 10 << 100 << 10 << "33.3" << +1 << "40";
}

void TestControls::upDownSteps()
{
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, step);
    QFETCH(QString, start);
    QFETCH(int, direction);
    QFETCH(QString, result);
    TEdit edit;
    TUpDown upDown;
    upDown.setMinimum(min);
    upDown.setMaximum(max);
    upDown.setIncrement(step);
    upDown.setWrap(true);
    upDown.setAssociate(&edit);
    // The order matters: setting the position writes to the associated edit, so it must come
    // before the start text. It also leaves position and text different, which shows that typed
    // text wins: 41 steps to 42 although the position was 999.
    upDown.setPosition(max);
    edit.setText(start);
    upDown.stepBy(direction);
    QCOMPARE(edit.text(), result);
}

void TestControls::upDownAsksFirst()
{
    TEdit edit;
    TUpDown upDown;
    upDown.setMinimum(1);
    upDown.setMaximum(9);
    upDown.setAssociate(&edit);
    upDown.setPosition(5);
    QStringList order;
    connect(&upDown, &TUpDown::changing, this, [&](bool &allow) {
        order << "changing:" + edit.text();
        // The entry is appended before the test, so the size is 1 at the first step, which is
        // allowed. At the second it is 3, because the text change was logged in between, and the
        // step is refused.
        allow = order.size() < 2;
    });
    connect(&edit, &QLineEdit::textChanged, this, [&](const QString &t) { order << "text:" + t; });
    upDown.stepBy(+1);
    upDown.stepBy(+1); // refused by the handler
    QCOMPARE(order, (QStringList{"changing:5", "text:6", "changing:6"}));
    // The arrow keys in the edit step too.
    QTest::keyClick(&edit, Qt::Key_Down);
    // One new entry means the arrow key asked the handler and was refused; an accepted step would
    // have logged a text change as well.
    QCOMPARE(order.size(), 4);
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(TestControls)
#include "test_controls.moc"
