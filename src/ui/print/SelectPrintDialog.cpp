/*
 * Lets the user pick the pages to print with three radio buttons and turns the checked one into a
 * selection number. The constructor builds the widgets with English texts, replaces these when a
 * language library is loaded, and then checks the button for the number it was given. selection_
 * keeps that starting number until accept reads the buttons, so after a cancel it still holds the
 * value passed in.
 */
#include "print/SelectPrintDialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "text/TextIds.h"
#include "text/Texts.h"

namespace pl::ui {

SelectPrintDialog::SelectPrintDialog(UiContext& ui, int selection, QWidget* owner)
    : DialogBase(kResourceId, ui, owner), selection_(selection)
{
    setObjectName(QStringLiteral("selectPrintDialog"));
    setWindowTitle(QStringLiteral("Select Print Dialog"));
    auto* group = new QGroupBox(QStringLiteral("Print Object"), this);
    group->setObjectName(QStringLiteral("printObject"));
    // The three buttons share one parent, which makes Qt treat them as exclusive: checking one
    // clears the others.
    all_ = new QRadioButton(QStringLiteral("All"), group);
    all_->setObjectName(QStringLiteral("printAll"));
    parameters_ = new QRadioButton(QStringLiteral("Parameters"), group);
    parameters_->setObjectName(QStringLiteral("printParameters"));
    scope_ = new QRadioButton(QStringLiteral("Scope View"), group);
    scope_->setObjectName(QStringLiteral("printScopeView"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(all_);
    groupLayout->addWidget(parameters_);
    groupLayout->addWidget(scope_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setText(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &SelectPrintDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SelectPrintDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);

    // The dialog's own English texts stay unless a language library provides its own.
    if (ui.texts().libraryLoaded()) {
        translateTitle(text::id::SelectPrintTitle);
        translateCaption(group, text::id::PrintObject);
        translateCaption(all_, text::id::PrintAll);
        translateCaption(parameters_, text::id::Parameters);
        translateCaption(scope_, text::id::PrintScopeView);
        translateCaption(cancel, text::id::Cancel);
        translateCaption(ok, text::id::OK);
    }

    // 0 is what accept stores when no button is checked, so a remembered 0 reopens with All. A
    // number outside 0 to 3 leaves the buttons unchecked.
    switch (selection) {
        case 2:
            parameters_->setChecked(true);
            break;
        case 3:
            scope_->setChecked(true);
            break;
        case 0:
        case 1:
            all_->setChecked(true);
            break;
        default:
            break;
    }
}

void SelectPrintDialog::accept()
{
    // At most one button is checked, so the order of the tests does not affect the result. The
    // value is stored before the base class closes the dialog, ready for the caller once exec
    // returns.
    selection_ = all_->isChecked() ? 1 : scope_->isChecked() ? 3 : parameters_->isChecked() ? 2 : 0;
    DialogBase::accept();
}

}  // namespace pl::ui
