#pragma once

#include <Qt>

class QWidget;

// Why the focus moved, as the program's fields read it: an entry is finished, and a field follows
// the wheel, only for what the experimenter did in the field's own window.
class FocusHelper
{
public:
    // Another window or a menu came up, or went again: a question asked, another program, a
    // right-click menu.
    static bool anotherWindowOrMenu(Qt::FocusReason reason);
    // A click, Tab or a shortcut moved it: the experimenter chose where to work.
    static bool chosenByTheExperimenter(Qt::FocusReason reason);
    // A button that opens another window or a menu takes the focus by Tab only, never from a
    // click (of either mouse button): an entry being typed when it is clicked stays unfinished,
    // as when any other window comes up, for Enter or Escape on return.
    static void opensAnotherWindow(QWidget* button);
};
