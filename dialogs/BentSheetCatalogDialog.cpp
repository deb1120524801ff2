#include "dialogs/BentSheetCatalogDialog.h"

#include "dialogs/CatalogNumbers.h"
#include "dialogs/ReturnKeyFilter.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using velto::dialogs::formatCatalogSize;
using velto::dialogs::readPositiveSize;

BentSheetCatalogDialog::BentSheetCatalogDialog(BentSheetCatalogStore store, QWidget* parent)
    : QDialog(parent)
    , m_store(std::move(store))
{
    setWindowTitle(tr("Bent Sheet \u2014 Sheet Thickness"));
    setMinimumWidth(360);
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(tr("Standard sheet thicknesses to recognize bent parts (mm). A part is classified as bent "
                                "sheet only when its measured thickness matches."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list);

    auto* inputRow = new QHBoxLayout;
    m_input = new QLineEdit(this);
    m_input->setPlaceholderText(QStringLiteral("2.0 3.2 4.5"));
    auto* add = new QPushButton(tr("Add"), this);
    auto* remove = new QPushButton(tr("Remove Selected"), this);
    // Focus on Add or Remove must not make either the button Return presses.
    add->setAutoDefault(false);
    remove->setAutoDefault(false);
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(add);
    inputRow->addWidget(remove);
    layout->addLayout(inputRow);

    auto* form = new QFormLayout;
    m_tolerance = new QDoubleSpinBox(this);
    m_tolerance->setRange(0.01, 5.0);
    m_tolerance->setSingleStep(0.05);
    m_tolerance->setDecimals(2);
    m_tolerance->setSuffix(QStringLiteral(" mm"));
    form->addRow(tr("Match tolerance:"), m_tolerance);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &BentSheetCatalogDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &BentSheetCatalogDialog::addThicknesses);
    takeReturnKey(m_input, [this] { addThicknesses(); });
    connect(remove, &QPushButton::clicked, this, &BentSheetCatalogDialog::removeSelected);

    const velto::BentSheetCatalog stored = m_store.load ? m_store.load() : velto::BentSheetCatalog {};
    m_tolerance->setValue(stored.tolerance);
    for (double thickness : stored.thicknesses)
        m_list->addItem(formatCatalogSize(thickness));
}

BentSheetCatalogDialog::~BentSheetCatalogDialog() = default;

velto::BentSheetCatalog BentSheetCatalogDialog::catalog() const
{
    velto::BentSheetCatalog result;
    result.tolerance = m_tolerance->value();
    for (int row = 0; row < m_list->count(); ++row) {
        if (const std::optional<double> thickness = readPositiveSize(m_list->item(row)->text()))
            result.thicknesses.push_back(*thickness);
    }
    return result;
}

void BentSheetCatalogDialog::accept()
{
    if (m_store.save)
        m_store.save(catalog());
    QDialog::accept();
}

void BentSheetCatalogDialog::addThicknesses()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty())
        return;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& part : text.split(blanks, Qt::SkipEmptyParts)) {
        if (const std::optional<double> thickness = readPositiveSize(part))
            m_list->addItem(formatCatalogSize(*thickness));
    }
    m_input->clear();
}

void BentSheetCatalogDialog::removeSelected()
{
    qDeleteAll(m_list->selectedItems());
}
