#include "FocusHelper.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Marks the buttons that open another window or a menu.
constexpr char opensAnotherWindowMark[] = "opensAnotherWindow";

// Qt hands a press that the pressed widget refuses as focus to the nearest widget around it that
// takes the focus on a click, as a scroll area does. While a press on a button that opens another
// window is delivered, none around it takes one.
class ClickFocusWithheld
{
public:
    explicit ClickFocusWithheld(QWidget* pressed)
    {
        for (QWidget* around = pressed; around; around = around->parentWidget()) {
            if (around->focusPolicy() & Qt::ClickFocus) {
                m_withheld.append({around, around->focusPolicy()});
                around->setFocusPolicy(Qt::FocusPolicy(around->focusPolicy() & ~Qt::ClickFocus));
            }
            if (around->isWindow())
                break;
        }
    }

    ~ClickFocusWithheld()
    {
        for (const auto& [widget, policy] : std::as_const(m_withheld))
            if (widget)
                widget->setFocusPolicy(policy);
    }

    ClickFocusWithheld(const ClickFocusWithheld&) = delete;
    ClickFocusWithheld& operator=(const ClickFocusWithheld&) = delete;

private:
    QList<std::pair<QPointer<QWidget>, Qt::FocusPolicy>> m_withheld;
};

// Watches what the experimenter presses, for the whole application. A Tab or Backtab key counts
// from its press to its release, and a mouse press or another key ends it sooner: Tab moves the
// focus while its press is delivered, and a focus that Qt hands on later is not Tab's doing.
class ExperimenterWatch : public QObject
{
public:
    explicit ExperimenterWatch(QObject* application)
        : QObject(application)
    {
    }

    bool tabKeyDown() const { return m_tabKeyDown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            m_tabKeyDown = isTabKey(*static_cast<QKeyEvent*>(event));
            return false;
        case QEvent::KeyRelease:
            m_tabKeyDown = false;
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            m_tabKeyDown = false;
            if (auto* window = qobject_cast<QWindow*>(watched))
                return deliveredWithoutFocus(window, static_cast<QMouseEvent*>(event));
            return false;
        default:
            return false;
        }
    }

private:
    // As QWidget takes it for moving the focus.
    static bool isTabKey(const QKeyEvent& key)
    {
        return (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)
               && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    // A press reaches the window before Qt finds the widget under it and gives the focus away;
    // a press on a button that opens another window is delivered here, with no click focus
    // around it, and goes no further.
    static bool deliveredWithoutFocus(QWindow* window, QMouseEvent* press)
    {
        QWidget* pressed = widgetUnder(window, press->position().toPoint());
        if (!pressed || !opensAnotherWindow(pressed))
            return false;
        const ClickFocusWithheld withheld(pressed);
        static_cast<QObject*>(window)->event(press);
        return true;
    }

    static QWidget* widgetUnder(QWindow* window, const QPoint& position)
    {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* top : windows)
            if (top->windowHandle() == window)
                return top->childAt(position);
        return nullptr;
    }

    static bool opensAnotherWindow(QWidget* pressed)
    {
        for (QWidget* widget = pressed; widget && !widget->isWindow(); widget = widget->parentWidget())
            if (widget->property(opensAnotherWindowMark).toBool())
                return widget->isEnabled();
        return false;
    }

    bool m_tabKeyDown = false;
};

ExperimenterWatch* watch()
{
    static QPointer<ExperimenterWatch> installed;
    if (!installed && qApp) {
        installed = new ExperimenterWatch(qApp);
        qApp->installEventFilter(installed);
    }
    return installed;
}

} // namespace

FocusHelper::Move FocusHelper::moveOf(const QFocusEvent& event)
{
    switch (event.reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return Move::ForAnotherWindowOrMenu;
    case Qt::MouseFocusReason:
        return Move::ByClickOrTab;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason: {
        const ExperimenterWatch* watching = watch();
        return watching && watching->tabKeyDown() ? Move::ByClickOrTab : Move::HandedOn;
    }
    default:
        return Move::HandedOn;
    }
}

void FocusHelper::opensAnotherWindow(QWidget* button)
{
    watchTheExperimenter();
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty(opensAnotherWindowMark, true);
}

void FocusHelper::watchTheExperimenter()
{
    watch();
}
