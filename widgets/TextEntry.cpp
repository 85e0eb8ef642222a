#include "TextEntry.h"

#include "FocusHelper.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

// The filter is the field's child and goes with it.
void TextEntry::require(QLineEdit* field)
{
    FocusHelper::watchTheExperimenter();
    field->installEventFilter(new TextEntry(field));
}

// The program's own texts reset the field's modified flag; the experimenter's keys set it.
TextEntry::TextEntry(QLineEdit* field)
    : QObject(field)
    , m_field(field)
    , m_finished(field->text())
{
    connect(field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_field->isModified())
            m_finished = text;
    });
    connect(field, &QLineEdit::editingFinished, this, [this] {
        m_finished = m_field->text();
        m_field->setModified(false);
    });
}

bool TextEntry::isBeingEdited() const
{
    return m_field->isModified() && m_field->text() != m_finished;
}

void TextEntry::giveUp()
{
    m_field->setText(m_finished);
    m_field->selectAll();
}

bool TextEntry::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && isBeingEdited()) {
        giveUp();
        return true;
    }
    if (event->type() != QEvent::FocusOut)
        return false;
    // A window that closes is hidden before its field hears that the focus left.
    if (m_field->window()->isHidden()) {
        giveUp();
        return false;
    }
    if (!isBeingEdited())
        return false;
    // The field hears of every focus-out, so that its cursor stops.
    if (FocusHelper::moveOf(*static_cast<QFocusEvent*>(event)) == FocusHelper::Move::ForAnotherWindowOrMenu) {
        const QSignalBlocker unfinished(m_field);
        static_cast<QObject*>(m_field)->event(event);
        return true;
    }
    // Qt's line edit counts a focus-out it heard with its signals blocked as an entry finished,
    // and says nothing of one kept over another window when the focus leaves it again.
    static_cast<QObject*>(m_field)->event(event);
    if (isBeingEdited() && m_field->hasAcceptableInput())
        emit m_field->editingFinished();
    return true;
}
