/*
 * Edits a list of sheet thicknesses and one tolerance. The constructor fills the widgets through
 * the store's load function, adding and removing change only the list widget, and accept() builds
 * a catalogue from the widgets and hands it to save. The list's text is the only copy of the
 * entries, so values are saved as they are shown.
 */
#include "dialogs/BentSheetCatalogDialog.h"

#include "dialogs/CatalogEditorRows.h"
#include "dialogs/CatalogNumbers.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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

    const velto::dialogs::CatalogEditorRows rows = velto::dialogs::addCatalogEditorRows(
        this, layout, { tr("Add"), tr("Remove Selected"), tr("Match tolerance:"), tr("OK"), tr("Cancel") },
        QStringLiteral("2.0 3.2 4.5"), 5.0, 0.05, [this] { addThicknesses(); }, [this] { removeSelected(); });
    m_input = rows.input;
    m_tolerance = rows.tolerance;

    // Without a load function the dialog starts from a default-built catalogue. The spin box then
    // limits the tolerance to 0.01 to 5.0, so a stored 7.5 shows, and is saved, as 5.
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
    // Only OK comes through here; Cancel goes to reject() and saves nothing.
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
    // Parts that do not read as positive numbers are passed over: "2.0 abc 3.2" adds 2 and 3.2.
    // Duplicates are kept.
    for (const QString& part : text.split(blanks, Qt::SkipEmptyParts)) {
        if (const std::optional<double> thickness = readPositiveSize(part))
            m_list->addItem(formatCatalogSize(*thickness));
    }
    m_input->clear();
}

void BentSheetCatalogDialog::removeSelected()
{
    // Deleting a list item also takes it out of its list; selectedItems() is a separate list of
    // pointers, so it stays valid meanwhile.
    qDeleteAll(m_list->selectedItems());
}
