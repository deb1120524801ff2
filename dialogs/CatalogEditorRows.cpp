/*
 * Builds the lower part of a catalogue dialog below whatever the layout already holds: input row,
 * tolerance, then buttons. The caller gives the texts, limits and two handlers and gets back the
 * two widgets it has to read later. The dialog is parent of the widgets, so the returned pointers
 * last no longer than it does.
 */
#include "dialogs/CatalogEditorRows.h"

#include "dialogs/ReturnKeyFilter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velto::dialogs {

CatalogEditorRows addCatalogEditorRows(QDialog* dialog, QVBoxLayout* layout, const CatalogEditorTexts& texts,
    const QString& placeholder, double maximumTolerance, double toleranceStep, std::function<void()> addEntry,
    std::function<void()> removeSelected)
{
    CatalogEditorRows rows;
    auto* inputRow = new QHBoxLayout;
    rows.input = new QLineEdit(dialog);
    rows.input->setPlaceholderText(placeholder);
    auto* add = new QPushButton(texts.add, dialog);
    auto* remove = new QPushButton(texts.removeSelected, dialog);
    // Focus on Add or Remove must not make either the button Return presses.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    inputRow->addWidget(rows.input, 1);
    inputRow->addWidget(add);
    inputRow->addWidget(remove);
    layout->addLayout(inputRow);

    auto* form = new QFormLayout;
    rows.tolerance = new QDoubleSpinBox(dialog);
    // The lower limit keeps the tolerance above zero and is the smallest step that two decimals
    // can show.
    rows.tolerance->setRange(0.01, maximumTolerance);
    rows.tolerance->setSingleStep(toleranceStep);
    rows.tolerance->setDecimals(2);
    rows.tolerance->setSuffix(QStringLiteral(" mm"));
    form->addRow(texts.tolerance, rows.tolerance);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // The standard buttons would speak English under a Japanese interface.
    buttons->button(QDialogButtonBox::Ok)->setText(texts.ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(texts.cancel);
    layout->addWidget(buttons);
    // accept() is virtual: each catalogue stores its entries there before closing.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The dialog is the context object, so the connection ends with it. The handler is copied here
    // because the input line needs it as well.
    QObject::connect(add, &QPushButton::clicked, dialog, addEntry);
    takeReturnKey(rows.input, addEntry);
    // This is the last use of the handler, so it can be moved.
    QObject::connect(remove, &QPushButton::clicked, dialog, std::move(removeSelected));
    return rows;
}

} // namespace velto::dialogs
