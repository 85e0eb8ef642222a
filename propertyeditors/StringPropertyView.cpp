/*
 * Edits a single-line string property: a plain line edit when the special type is "Stretch",
 * otherwise an EditableLabel with its optional maximum width. A declared maximum limits the
 * length, extraInfo's "Placeholder" supplies the hint, and the text is committed when editing
 * finishes.
 */
#include "StringPropertyView.h"

#include "AbstractMetaDescription.h"
#include "EditableLabel.h"
#include "TextEntry.h"

#include <QHBoxLayout>

StringPropertyView::StringPropertyView(AbstractMetaDescription* description, QWidget* parent)
    : BasePropertyView(description, parent)
{
    if (!description)
        return;
    if (description->specialType == u"Stretch") {
        lineEdit = new QLineEdit(this);
    } else {
        auto* label = new EditableLabel(this);
        if (description->hasMaxWidth)
            label->setMaxWidth(description->maxWidth);
        lineEdit = label;
    }
    editor = lineEdit;
    lineEdit->setPlaceholderText(translatedGeneric(description->extraInfo.value(QStringLiteral("Placeholder"))));
    // The maximum is taken as a count of characters, truncated to an int.
    if (description->hasMaximum)
        lineEdit->setMaxLength(truncatedToInt(description->maximum));
    lineEdit->setMinimumWidth(50);
    TextEntry::require(lineEdit);
    connections << connect(lineEdit, &QLineEdit::editingFinished, this, [this] { commitText(lineEdit->text()); });
    insertStretchingEditor(lineEdit);
    metaValueChanged(description->getValue());
}

void StringPropertyView::nullifyEditor()
{
    // This view's connections are dropped before the base's nullifyEditor runs.
    connections.clear();
    BasePropertyView::nullifyEditor();
}

void StringPropertyView::metaValueChanged(const QVariant&)
{
    // The passed value is not used. The text is replaced only when textToShow answers with one.
    if (const auto text = textToShow(lineEdit ? lineEdit->text() : QString()); text && lineEdit)
        lineEdit->setText(*text);
}
