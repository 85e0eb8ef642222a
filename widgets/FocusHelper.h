#pragma once

class QFocusEvent;
class QWidget;

// Who moved the focus, as every field of the program reads it: an entry is finished, and a field
// follows the wheel, only for what the experimenter did in the field's own window. Qt's focus
// reasons alone cannot tell it: Qt gives the Tab reason itself when it hands the focus on from
// a widget disabled or hidden under it.
class FocusHelper
{
public:
    enum class Move {
        // A mouse button pressed on the field, or Tab or Backtab pressed to reach or leave it.
        ByClickOrTab,
        // Another window or a menu came up, or went again: a question asked, another program, a
        // right-click menu.
        ForAnotherWindowOrMenu,
        // Handed on by the program or by Qt: a widget disabled or hidden under the focus, a page
        // switched, a list focusing its first field.
        HandedOn,
    };

    static Move moveOf(const QFocusEvent& event);

    // A button that opens another window or a menu takes the focus by Tab only, never from a
    // press of either mouse button, and neither does anything around it: an entry being typed
    // when it is pressed stays unfinished, as when any other window comes up, for Enter or
    // Escape on return.
    static void opensAnotherWindow(QWidget* button);

    // Starts, once per application, watching the keys and mouse buttons that the two readings
    // above rest on. Every field that reads the focus calls it as it is made.
    static void watchTheExperimenter();
};
