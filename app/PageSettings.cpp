/*
 * The settings page: a single property list over the model's settings with every property shown,
 * filling the page without margins or spacing, plus a flat button beside the base-folder editor
 * that opens that folder in the system's file browser.
 */
#include "PageSettings.h"

#include "AppHelper.h"
#include "BasePropertyView.h"
#include "FocusHelper.h"
#include "KestrumModel.h"
#include "KestrumSettings.h"
#include "PropertyListControl.h"
#include "StyleHelper.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace {
constexpr int listPadding = 10;
constexpr int folderEditorMinimumWidth = 250;
} // namespace

PageSettings::PageSettings(QWidget* parent)
    : BasePage(parent)
    , list(new PropertyListControl(KestrumModel::instance()->settings(), QString(), PropertyListControl::ViewAll))
{
    list->setPadding(listPadding);
    addFolderButton();
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(list, 0, 0);
}

void PageSettings::addFolderButton()
{
    // Without a base-folder row, or without a layout in its view to put the button into, the page
    // gets no folder button at all.
    const auto row = list->getWidgetInfo(QStringLiteral("BaseFolder"));
    if (!row.view || !row.view->getEditingLayout())
        return;
    openFolderButton = new QPushButton();
    openFolderButton->setFlat(true);
    openFolderButton->setToolTip(QCoreApplication::translate("Generic", "Show in explorer"));
    openFolderButton->setCursor(Qt::PointingHandCursor);
    FocusHelper::opensAnotherWindow(openFolderButton);
    StyleHelper::SetButtonIcon(openFolderButton, QStringLiteral(":/icons/folder-open.svg"), QStringLiteral("#FFF"));
    // The folder is read from the settings at each click, so the button opens the base folder as
    // it is set now, not as it was when the page was built.
    connect(openFolderButton, &QPushButton::clicked, this,
            [] { AppHelper::openExplorer(KestrumModel::instance()->settings()->getBaseFolder()); });
    if (QWidget* editor = row.view->getEditor())
        editor->setMinimumWidth(folderEditorMinimumWidth);
    row.view->getEditingLayout()->addWidget(openFolderButton);
}
