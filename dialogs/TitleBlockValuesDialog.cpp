/*
 * Builds a table with one line editor per template field and turns the edited texts back into a
 * JSON object. Row number and field index are the same thing throughout, so the constructor and
 * values() both rely on the template's field order staying as it was.
 */
#include "dialogs/TitleBlockValuesDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

TitleBlockValuesDialog::TitleBlockValuesDialog(
    const velto::TitleBlockTemplate& titleTemplate, const QJsonObject& values, QWidget* parent)
    : QDialog(parent)
    , m_template(titleTemplate)
{
    setWindowTitle(tr("Title Block Values"));
    setMinimumSize(480, 320);

    const int rows = static_cast<int>(titleTemplate.fields.size());
    m_table = new QTableWidget(rows, 2, this);
    m_table->setHorizontalHeaderLabels({ tr("Field"), tr("Value") });
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->setVisible(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < rows; ++row) {
        const velto::TitleBlockField& field = titleTemplate.fields[static_cast<std::size_t>(row)];
        auto* name = new QTableWidgetItem(QStringLiteral("%1\n%2").arg(field.label, field.id));
        // Only the value column is for typing; the name cell loses its edit flag.
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        name->setToolTip(field.id);
        m_table->setItem(row, 0, name);
        auto* editor = new QLineEdit(velto::titleBlockValue(values, field.id), m_table);
        // The default is shown as a placeholder, which is not part of the editor's text: a field
        // left blank is omitted by values() rather than stored with its default.
        editor->setPlaceholderText(field.defaultValue);
        // The table takes ownership of the editor. It is a cell widget, not an item, so values()
        // has to fetch it with cellWidget.
        m_table->setCellWidget(row, 1, editor);
    }
    // Names take two lines, label above id, so the rows are resized once all cells are filled.
    m_table->resizeRowsToContents();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Title block values for %1").arg(titleTemplate.name), this));
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
}

TitleBlockValuesDialog::~TitleBlockValuesDialog() = default;

QJsonObject TitleBlockValuesDialog::values() const
{
    // Starts empty, so entries passed to the constructor that match no field are not carried over.
    QJsonObject result;
    for (int row = 0; row < m_table->rowCount() && row < static_cast<int>(m_template.fields.size()); ++row) {
        const auto* editor = qobject_cast<const QLineEdit*>(m_table->cellWidget(row, 1));
        // " A " is stored as "A", while a text of blanks only becomes empty and is skipped.
        const QString text = editor ? editor->text().trimmed() : QString();
        if (!text.isEmpty())
            velto::setTitleBlockValue(result, m_template.fields[static_cast<std::size_t>(row)].id, text);
    }
    return result;
}
