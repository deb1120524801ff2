/*
 * Edits box sections in a table, one per row, with one tolerance for all of them. Rows come from
 * the store's load function, from the input line through addSection(), and from editing cells in
 * place. The table is the only copy of the data: catalog() parses the cells again, and accept()
 * passes its result to the store's save function. Removing rows touches only the table until then.
 */
#include "dialogs/BoxSectionCatalogDialog.h"

#include "dialogs/CatalogEditorRows.h"
#include "dialogs/CatalogNumbers.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using velto::dialogs::formatCatalogSize;
using velto::dialogs::readPositiveSize;

namespace {

// ColumnCount stands last so that it equals the number of columns, 4; a new column must go before
// it.
enum Column { NameColumn = 0, WidthColumn, HeightColumn, ThicknessColumn, ColumnCount };

QTableWidgetItem* sizeItem(double value)
{
    auto* item = new QTableWidgetItem(formatCatalogSize(value));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A missing cell or one without a positive number gives 0, by which catalog() knows that the row
// is incomplete.
double cellSize(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? readPositiveSize(item->text()).value_or(0.0) : 0.0;
}

} // namespace

BoxSectionCatalogDialog::BoxSectionCatalogDialog(BoxSectionCatalogStore store, QWidget* parent)
    : QDialog(parent)
    , m_store(std::move(store))
{
    setWindowTitle(tr("Shape Steel \u2014 Box Sections"));
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);

    auto* intro = new QLabel(tr("Hollow structural box sections to recognize. Enter the outer width, height and wall "
                                "thickness in millimetres (e.g. 50 50 2.3)."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setHorizontalHeaderLabels({ tr("Name"), tr("Width (mm)"), tr("Height (mm)"), tr("Thickness (mm)") });
    // The size columns are as wide as their headers (the translated ones
    // too) and the name takes what is left, so that no header is cut.
    QHeaderView* header = m_table->horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    int sizeColumns = 0;
    for (int column : { WidthColumn, HeightColumn, ThicknessColumn }) {
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        sizeColumns += header->sectionSizeHint(column);
    }
    constexpr int kNameColumnMinimum = 120;
    constexpr int kFramesAndMargins = 64;
    // With size headers of 100 pixels each, 300 + 120 + 64 = 484 replaces the minimum of 440 set
    // above; narrower headers keep 440.
    setMinimumWidth(std::max(440, sizeColumns + kNameColumnMinimum + kFramesAndMargins));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    // Cells accept free text while editing; it is checked only when catalog() reads it.
    m_table->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    layout->addWidget(m_table);

    const velto::dialogs::CatalogEditorRows rows = velto::dialogs::addCatalogEditorRows(
        this, layout, { tr("Add"), tr("Remove Selected"), tr("Match tolerance:"), tr("OK"), tr("Cancel") },
        tr("50 50 2.3  (optional name)"), 10.0, 0.1, [this] { addSection(); }, [this] { removeSelected(); });
    m_input = rows.input;
    m_tolerance = rows.tolerance;

    // Without a load function the table starts with the sections of a default-built catalogue.
    const velto::BoxSectionCatalog stored = m_store.load ? m_store.load() : velto::BoxSectionCatalog {};
    m_tolerance->setValue(stored.tolerance);
    for (const velto::BoxSectionSpec& section : stored.sections)
        addRow(section);
}

BoxSectionCatalogDialog::~BoxSectionCatalogDialog() = default;

velto::BoxSectionCatalog BoxSectionCatalogDialog::catalog() const
{
    velto::BoxSectionCatalog result;
    result.tolerance = m_tolerance->value();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        velto::BoxSectionSpec section;
        const QTableWidgetItem* name = m_table->item(row, NameColumn);
        section.name = name ? name->text().trimmed() : QString();
        section.width = cellSize(m_table, row, WidthColumn);
        section.height = cellSize(m_table, row, HeightColumn);
        section.thickness = cellSize(m_table, row, ThicknessColumn);
        // One unreadable size leaves the whole row out of the result, though it stays in the
        // table. The name may be empty.
        if (section.width > 0.0 && section.height > 0.0 && section.thickness > 0.0)
            result.sections.push_back(section);
    }
    return result;
}

void BoxSectionCatalogDialog::accept()
{
    // The catalogue is read and saved before the base call closes the dialog.
    if (m_store.save)
        m_store.save(catalog());
    QDialog::accept();
}

void BoxSectionCatalogDialog::addRow(const velto::BoxSectionSpec& section)
{
    // The row is inserted first so that the items have a place to go; the table then owns them.
    // Sorting is not turned on, so the row number stays valid through all four calls.
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, NameColumn, new QTableWidgetItem(section.name));
    m_table->setItem(row, WidthColumn, sizeItem(section.width));
    m_table->setItem(row, HeightColumn, sizeItem(section.height));
    m_table->setItem(row, ThicknessColumn, sizeItem(section.thickness));
}

void BoxSectionCatalogDialog::addSection()
{
    const QString text = m_input->text().trimmed();
    if (text.isEmpty())
        return;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList parts = text.split(blanks, Qt::SkipEmptyParts);
    if (parts.size() < 3)
        return;
    const std::optional<double> width = readPositiveSize(parts[0]);
    const std::optional<double> height = readPositiveSize(parts[1]);
    const std::optional<double> thickness = readPositiveSize(parts[2]);
    // Nothing is added unless all three sizes read: "50 50 x" returns here, and the text stays for
    // correction.
    if (!width || !height || !thickness)
        return;
    velto::BoxSectionSpec section;
    section.width = *width;
    section.height = *height;
    section.thickness = *thickness;
    // Everything after the third part becomes the name, joined by single blanks: "50 50 2.3 frame
    // A" gives "frame A", and "50 50 2.3" an empty name.
    section.name = parts.mid(3).join(QLatin1Char(' '));
    addRow(section);
    m_input->clear();
}

void BoxSectionCatalogDialog::removeSelected()
{
    std::vector<int> rows;
    for (const QTableWidgetSelectionRange& range : m_table->selectedRanges()) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows.push_back(row);
    }
    // Rows go from the bottom up because removing one shifts those below it: with rows 1 and 3
    // selected, removing 1 first would turn row 3 into row 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Ranges may share a row, and a number left in twice would remove an unselected neighbour too.
    // std::unique joins only adjacent equals, so it needs the sort before it.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows)
        m_table->removeRow(row);
}
