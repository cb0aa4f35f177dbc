/*
 * Stretches a fixed form by a table that says, for each named control, which share of the extra
 * width and height moves it and which enlarges it. remember() has to run first, while the controls
 * still stand at their designed places, and pairs each one found with its geometry. apply() then
 * works from that stored geometry, so repeated resizes do not add up.
 */
#include "app/WindowLayout.h"

#include <cmath>

namespace {

// '0' none, '1' all, 'L' the first half (rounded down), 'R' the rest.
struct Anchor
{
    const char *name;
    // Positions are relative to the parent widget, so a control inside a box that moves needs no
    // move of its own.
    char moveX, moveY, growX, growY;
    bool keepX = false;
};

// «Инфо»: the two file lists share the extra height; «Редактор»: the two
// columns share the extra width, the lists take the extra height, and the
// rows below them move down.
const Anchor anchors[] = {
    {"PageControl1", '0', '0', '1', '1'},
    {"BitBtn1", '1', '0', '0', '0'},
    {"Label29", '1', '0', '0', '0'},
    {"GroupBox1", '0', '0', '1', 'L'},
    {"ListBox1", '0', '0', '1', 'L'},
    {"Label1", '0', 'L', '0', '0', true},
    {"Label2", '0', 'L', '0', '0', true},
    {"Label3", '0', 'L', '0', '0', true},
    {"Label4", '0', 'L', '0', '0', true},
    {"GroupBox2", '0', 'L', '1', 'R'},
    {"ListBox2", '0', '0', '1', 'R'},
    {"ComboBoxEx1", 'L', '0', '0', '0'},
    {"Label7", 'L', '0', '0', '0'},
    {"GroupBox3", '0', '0', 'L', '1'},
    {"CheckListBox1", '0', '0', 'L', '1'},
    {"GroupBox6", 'L', '0', 'R', '1'},
    {"CheckListBox2", '0', '0', 'R', '1'},
    {"BitBtn4", 'L', '1', '0', '0'},
    {"BitBtn5", 'L', '1', '0', '0'},
    {"Edit5", '0', '1', '0', '0'},
    {"Edit6", '1', '1', '0', '0'},
    {"Label19", '0', '1', '0', '0'},
    {"Edit3", '0', '1', '0', '0'},
    {"UpDown1", '0', '1', '0', '0'},
    {"Label20", '0', '1', '0', '0'},
    {"Edit4", '0', '1', '0', '0'},
    {"UpDown2", '0', '1', '0', '0'},
    {"Label35", '0', '1', '0', '0'},
    {"Edit7", '0', '1', '0', '0'},
    {"Label38", '0', '1', '0', '0'},
    {"Edit8", '0', '1', '0', '0'},
    {"BitBtn9", '1', '1', '0', '0'},
    {"BitBtn8", '1', '1', '0', '0'},
    {"GroupBox4", '0', '1', 'L', '0'},
    {"GroupBox7", 'L', '1', 'R', '0'},
    {"StatusBar1", '0', '1', '1', '0'},
};

// L and R always add up to the whole: of 101 extra pixels L gives 50 and R gives 51, so no odd
// pixel is lost between two neighbours.
int part(char which, int extra)
{
    switch (which) {
    case '1': return extra;
    case 'L': return extra / 2;
    case 'R': return extra - extra / 2;
    default: return 0;
    }
}

} // namespace

void WindowLayout::remember(QWidget *form)
{
    m_rules.clear();
    for (const Anchor &a : anchors) {
        // A name with no match under the form gets no rule.
        if (auto *w = form->findChild<QWidget *>(QLatin1String(a.name)))
            m_rules.append(Rule{w, w->geometry(), a.moveX, a.moveY, a.growX, a.growY, a.keepX});
    }
}

void WindowLayout::apply(QSize grow)
{
    // A form smaller than designed counts as no growth, so controls never shrink below their
    // designed size.
    const int dw = std::max(0, grow.width()), dh = std::max(0, grow.height());
    for (const Rule &r : std::as_const(m_rules)) {
        // The QPointer turns null once its widget is destroyed.
        if (!r.widget)
            continue;
        const QRect g = r.designed;
        // With keepX the current x is read back, so a horizontal place set elsewhere survives the
        // resize.
        const int x = r.keepX ? r.widget->x() : g.x() + part(r.moveX, dw);
        r.widget->setGeometry(x, g.y() + part(r.moveY, dh), g.width() + part(r.growX, dw), g.height() + part(r.growY, dh));
    }
}
