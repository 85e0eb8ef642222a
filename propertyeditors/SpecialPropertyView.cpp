/*
 * Edits a path property with a line edit and a folder-icon button that opens a chooser. The
 * property's pickOption decides between a folder dialog and a file dialog, and pickExtensions
 * decides the file dialog's filter. Typed text is committed when editing finishes. A picked path
 * is first put into the line edit and then committed the same way.
 */
#include "SpecialPropertyView.h"

#include "AbstractMetaDescription.h"
#include "AppHelper.h"
#include "CursorHelper.h"
#include "FileExtensions.h"
#include "FocusHelper.h"
#include "StyleHelper.h"
#include "TextEntry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString& folderIcon()
{
    // Looked up in the resources on the first call only, then shared by every view.
    static const QString path = AppHelper::findInResources(QStringLiteral("folder.svg"));
    return path;
}
} // namespace

SpecialPropertyView::SpecialPropertyView(AbstractMetaDescription* description, QWidget* parent)
    : BasePropertyView(description, parent)
{
    if (!description)
        return;
    pickerButton = new QPushButton(this);
    pickerButton->setObjectName(QStringLiteral("propertyPickerButton"));
    CursorHelper::setCursor(pickerButton, Qt::PointingHandCursor);
    StyleHelper::SetButtonIcon(pickerButton, folderIcon(), QStringLiteral("#FFF"));
    pickerButton->setMaximumSize(30, 30);
    FocusHelper::opensAnotherWindow(pickerButton);
    pathEdit = new QLineEdit(this);
    TextEntry::require(pathEdit);
    // The line edit serves as the view's editor, not the row that holds the button.
    editor = pathEdit;
    auto* layout = new QHBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pickerButton);
    layout->addWidget(pathEdit);
    editingLayout->insertLayout(0, layout);
    connections << connect(pathEdit, &QLineEdit::editingFinished, this, [this] { commitText(pathEdit->text()); });
    connections << connect(pickerButton, &QPushButton::clicked, this, &SpecialPropertyView::pick);
    metaValueChanged(description->getValue());
}

void SpecialPropertyView::metaValueChanged(const QVariant&)
{
    // The passed value is not used. The shown text is replaced only when textToShow answers with a
    // text for the current one.
    if (const auto text = textToShow(pathEdit ? pathEdit->text() : QString()); text && pathEdit)
        pathEdit->setText(*text);
}

void SpecialPropertyView::pick()
{
    // The option is matched without regard to case. Any other option, an empty one included, opens
    // the file dialog.
    const QString picked = description->pickOption.compare(QStringLiteral("PickFolder"), Qt::CaseInsensitive) == 0
                               ? pickFolder()
                               : pickFile();
    // An empty answer from the dialog leaves both the line edit and the property as they were.
    if (picked.isEmpty())
        return;
    if (pathEdit)
        pathEdit->setText(picked);
    commitText(picked);
}

QString SpecialPropertyView::pickFolder()
{
    const QFileInfo current(description->getValue().toString());
    // The dialog starts in the current value only when that value names an existing folder;
    // otherwise it gets no start.
    const QString start = current.isDir() ? current.absoluteFilePath() : QString();
    return AppHelper::getExistingDirectory(this, tr("Open"), start);
}

QString SpecialPropertyView::pickFile()
{
    const QFileInfo current(description->getValue().toString());
    // The dialog starts in the folder of the current file only when that file exists.
    const QString start = current.isFile() ? current.absolutePath() : QString();
    return AppHelper::getOpenFileName(this, tr("Open"), start, fileFilter());
}

QString SpecialPropertyView::fileFilter() const
{
    // "Image" and "Video" pick the application's extension lists, and an empty argument or "*.*"
    // gives a filter for any file. Anything else is taken as patterns, so "*.png;*.jpg" becomes
    // "(*.png *.jpg)".
    const QString argument = description->pickExtensions;
    if (argument == u"Image")
        return AppHelper::getFileFilterString(QCoreApplication::translate("Generic", "Image"), FileExtensions::Image);
    if (argument == u"Video")
        return AppHelper::getFileFilterString(QCoreApplication::translate("Generic", "Video"), FileExtensions::Video);
    if (argument.isEmpty() || argument == u"*.*")
        return tr("Любой файл") + QStringLiteral(" (*.*)");
    // The file dialog separates patterns by blanks; "*.png;*.jpg" would match no file at all.
    return QLatin1Char('(') + QString(argument).replace(u';', u' ') + QLatin1Char(')');
}
