#pragma once

// Keys pressed into a field one at a time, as a person presses them, the wheel turned and the
// right button clicked over it, a click delivered through the window, and another window taking
// the focus from it and giving it back. A character is typed, but "↑", "⇟", "←" and "⌫" stand for
// the up arrow, PageDown, the left arrow and backspace, "⎋" for Escape, and "⇥" for leaving the
// field. Header only; the executable must link the widgets library.

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QHash>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <memory>

inline void pressKey(QWidget* field, QChar key)
{
    static const QHash<QChar, Qt::Key> named{{u'↑', Qt::Key_Up},
                                             {u'⇟', Qt::Key_PageDown},
                                             {u'←', Qt::Key_Left},
                                             {u'⌫', Qt::Key_Backspace},
                                             {u'⎋', Qt::Key_Escape}};
    if (key == u'⇥') {
        QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &leave);
    } else if (named.contains(key)) {
        QTest::keyClick(field, named.value(key));
    } else {
        QTest::keyClicks(field, QString(key));
    }
}

// A step, and leaving the field, take the number at once; anything else waits for Enter.
inline bool takesTheNumber(QChar key)
{
    return key == u'↑' || key == u'⇟' || key == u'⇥';
}

// One notch towards the experimenter (down the panel) over the middle of the field, delivered as
// the window system delivers it: to the widget under the pointer, and on to the widgets holding
// it for as long as none takes it.
inline void turnWheelDown(QWidget* field, Qt::KeyboardModifiers modifiers)
{
    const QPoint middle = field->rect().center();
    QWidget* under = field->childAt(middle) ? field->childAt(middle) : field;
    const QPointF position = under->mapFrom(field, middle);
    QWheelEvent wheel(position, under->mapToGlobal(position), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    // As Qt Test sends its spontaneous events: sendEvent would take the flag off again.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(under, &wheel);
}

// A right click in the middle of the widget as the window system delivers it on Linux: the press,
// which may move the focus, brings the context menu, and the release comes after the menu.
inline void rightClick(QWidget* widget)
{
    const QPoint middle = widget->rect().center();
    QTest::mousePress(widget, Qt::RightButton, Qt::NoModifier, middle);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, middle, widget->mapToGlobal(middle));
    QSpontaneKeyEvent::setSpontaneous(&menu);
    qApp->notify(widget, &menu);
    QTest::mouseRelease(widget, Qt::RightButton, Qt::NoModifier, middle);
}

// A left click in the middle of the widget as the window system delivers it: to its window,
// which finds the widget under the pointer and moves the focus as a press does.
inline void clickThroughTheWindow(QWidget* widget)
{
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
}

// Another top-level window, shown and made the active one as another program or a message would
// be; null when it never became active.
inline std::unique_ptr<QWidget> anotherWindowActive()
{
    auto other = std::make_unique<QWidget>();
    other->show();
    other->activateWindow();
    return QTest::qWaitForWindowActive(other.get()) ? std::move(other) : nullptr;
}

// The window made the active one again, waited for until it holds the focus itself. Qt Test's
// own wait counts a menu or dialog of the window as the window, and a menu closed before the
// window system had made it active still takes the focus once that activation arrives. False
// when the window never got the focus back.
inline bool activeAgain(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitFor([window] {
        return !QApplication::activePopupWidget() && QApplication::activeWindow() == window
               && QGuiApplication::focusWindow() == window->windowHandle();
    });
}
