/*
 * Edits a string list as a grid with one row per item: a line edit, then remove, up and down
 * buttons, and a final row holding a "+" button. Every action reads the current list from the
 * description, edits a copy, and writes the whole list back. The property's change then returns
 * through metaValueChanged, which rebuilds every row. Each row's handlers capture the index the
 * row had when it was built.
 */
#include "StringListPropertyView.h"

#include "AbstractMetaDescription.h"
#include "SettingsValueHelper.h"
#include "TextEntry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

StringListPropertyView::StringListPropertyView(AbstractMetaDescription* description, QWidget* parent)
    : BasePropertyView(description, parent)
{
    if (!description)
        return;
    container = new QWidget(this);
    editor = container;
    grid = new QGridLayout(container);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->setVerticalSpacing(1);
    insertStretchingEditor(container);
    metaValueChanged(description->getValue());
}

// Does nothing; unlike StringPropertyView's version, it does not call
// BasePropertyView::nullifyEditor.
void StringListPropertyView::nullifyEditor()
{
}

void StringListPropertyView::metaValueChanged(const QVariant&)
{
    // The passed value is ignored, because rebuild reads the list from the description itself.
    rebuild();
}

void StringListPropertyView::rebuild()
{
    clearRows();
    const QStringList list = description->getValue().toStringList();
    for (int i = 0; i < list.size(); ++i)
        addRow(i, list.at(i), int(list.size()));
    // The "+" button sits on the row after the last item, or on row 0 for an empty list, and
    // appends an empty string.
    rowConnections << connect(addButton(QStringLiteral("+"), int(list.size()), 0), &QPushButton::clicked, this,
                              [this] { change([](QStringList& items) { items.append(QString()); }); });
    // Column 0, the text column, takes the spare width from the button columns.
    grid->setColumnStretch(0, 100);
    // The declared default compared in the form the settings files write.
    setDefaultButtonChecked(SettingsValueHelper::toText(list, SettingsValueHelper::typeOf(description))
                            == description->defaultText);
}

void StringListPropertyView::clearRows()
{
    rowConnections.clear();
    QList<QWidget*> old(lineEdits.cbegin(), lineEdits.cend());
    old.append(QList<QWidget*>(buttons.cbegin(), buttons.cend()));
    for (QWidget* widget : old) {
        widget->hide();
        widget->setParent(nullptr);
        // The widgets are unparented at once so they leave the grid. They are deleted later
        // because this may be running inside one of their own clicked or editingFinished handlers,
        // through change and rebuild.
        widget->deleteLater();
    }
    lineEdits.clear();
    buttons.clear();
}

void StringListPropertyView::addRow(int index, const QString& text, int count)
{
    auto* edit = new QLineEdit(text, container);
    TextEntry::require(edit);
    grid->addWidget(edit, index, 0);
    lineEdits.append(edit);
    rowConnections << connect(edit, &QLineEdit::editingFinished, this, [this, index, edit] {
        // The text is captured when editing finishes and then applied to the list as it is at that
        // moment.
        change([index, text = edit->text()](QStringList& items) {
            // Each handler checks its captured index against the current list, which may have
            // changed since the row was built.
            if (index < items.size())
                items[index] = text;
        });
    });
    QPushButton* remove = addButton(QStringLiteral("\u0425"), index, 1);
    remove->setStyleSheet(QStringLiteral("QPushButton { color: #C30 } "));
    rowConnections << connect(remove, &QPushButton::clicked, this, [this, index] {
        change([index](QStringList& items) {
            if (index < items.size())
                items.removeAt(index);
        });
    });
    QPushButton* up = addButton(QStringLiteral("\u2191"), index, 2);
    // The first row cannot move up, and the last row, index count − 1, cannot move down.
    up->setEnabled(index > 0);
    rowConnections << connect(up, &QPushButton::clicked, this, [this, index] {
        change([index](QStringList& items) {
            if (index >= 1 && index < items.size())
                items.swapItemsAt(index, index - 1);
        });
    });
    QPushButton* down = addButton(QStringLiteral("\u2193"), index, 3);
    down->setEnabled(index < count - 1);
    rowConnections << connect(down, &QPushButton::clicked, this, [this, index] {
        change([index](QStringList& items) {
            if (index + 1 < items.size())
                items.swapItemsAt(index, index + 1);
        });
    });
}

QPushButton* StringListPropertyView::addButton(const QString& text, int row, int column)
{
    auto* button = new QPushButton(text, container);
    button->setFlat(true);
    grid->addWidget(button, row, column);
    buttons.append(button);
    return button;
}

void StringListPropertyView::change(const std::function<void(QStringList&)>& edit)
{
    // A read-modify-write of the whole list, so one action stores exactly one new value.
    QStringList items = description->getValue().toStringList();
    edit(items);
    description->setValue(items);
}
