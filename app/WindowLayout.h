#pragma once

#include <QHash>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

// The designed pages at any window size: the original's controls keep their
// places relative to the top left, and the extra room goes to the lists
// (the analysis's file lists, the editor's catalogue and sale list); what
// stands right of or below a list moves with its edge.
class WindowLayout
{
public:
    // Notes the designed geometry of the controls under `form`.
    void remember(QWidget *form);
    // Lays the controls out for `grow` more than the designed size.
    void apply(QSize grow);

private:
    struct Rule
    {
        QPointer<QWidget> widget;
        QRect designed;
        // The parts of the extra width and height the control moves by and
        // grows by: none, all, the first half, the rest.
        char moveX, moveY, growX, growY;
        bool keepX; // its x is its own (a count's words follow the count)
    };
    QList<Rule> m_rules;
};
