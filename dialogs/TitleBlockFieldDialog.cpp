/*
 * Edits a title-block field through a form and hands back a new field value. The constructor
 * copies the given field into widgets, replacing sizes that are not positive with defaults.
 * Changes to the id or the sizes run validate, which enables or disables OK, so acceptance needs
 * no further check. After acceptance the opener calls field(), which builds the result from the
 * widgets.
 */
#include "dialogs/TitleBlockFieldDialog.h"

#include "dialogs/MillimetreBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Falls back to the first entry when the data is not in the list, which means Text for the type
// and Left for the alignment.
void selectData(QComboBox* box, const QString& data)
{
    const int index = box->findData(data);
    box->setCurrentIndex(index < 0 ? 0 : index);
}

// The pattern is compiled once, on first use, and shared by later calls, as validate runs on every
// keystroke. It accepts "drawing_no" and "a1" but not "Drawing", "1a" or "_x".
const QRegularExpression& fieldIdPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]*$"));
    return pattern;
}

} // namespace

TitleBlockFieldDialog::TitleBlockFieldDialog(
    const velto::TitleBlockField& field, const QStringList& idsInUse, bool addMode, QWidget* parent)
    : QDialog(parent)
    , m_idsInUse(idsInUse)
    , m_addMode(addMode)
{
    setWindowTitle(addMode ? tr("Add Title Block Field") : tr("Edit Title Block Field"));
    setMinimumWidth(360);

    m_id = new QLineEdit(field.id, this);
    m_id->setMaxLength(40);
    m_id->setPlaceholderText(tr("e.g. drawing_no"));
    // Outside add mode the id cannot be edited, so field() returns the id the dialog was opened
    // with, apart from trimming.
    m_id->setEnabled(addMode);
    m_label = new QLineEdit(field.label, this);
    m_label->setPlaceholderText(tr("e.g. Drawing Number"));
    m_type = new QComboBox(this);
    // The second argument is the string form that field() converts back to the enum; the visible
    // text may be translated freely.
    m_type->addItem(tr("Text"), QStringLiteral("text"));
    m_type->addItem(tr("Number"), QStringLiteral("number"));
    m_type->addItem(tr("Date"), QStringLiteral("date"));
    m_type->addItem(tr("Multiline"), QStringLiteral("multiline"));
    selectData(m_type, velto::titleBlockFieldTypeToString(field.type));
    m_default = new QLineEdit(field.defaultValue, this);
    m_default->setPlaceholderText(tr("Default value when empty"));
    m_x = velto::millimetreBox(0.0, 9999.0, field.x, this);
    m_y = velto::millimetreBox(0.0, 9999.0, field.y, this);
    // A width, height or font size of zero or less is treated as unset and opens as 50, 6 or 3.5,
    // so a blank field starts with usable sizes.
    m_width = velto::millimetreBox(5.0, 999.0, field.width > 0.0 ? field.width : 50.0, this);
    m_height = velto::millimetreBox(3.0, 999.0, field.height > 0.0 ? field.height : 6.0, this);
    m_fontSize = velto::millimetreBox(0.5, 50.0, field.fontSize > 0.0 ? field.fontSize : 3.5, this);
    m_align = new QComboBox(this);
    m_align->addItem(tr("Left"), QStringLiteral("left"));
    m_align->addItem(tr("Center"), QStringLiteral("center"));
    m_align->addItem(tr("Right"), QStringLiteral("right"));
    selectData(m_align, velto::titleBlockAlignToString(field.align));
    m_locked = new QCheckBox(tr("Lock position (cannot move in edit-values mode)"), this);
    m_locked->setChecked(field.locked);

    auto* form = new QFormLayout;
    form->addRow(tr("ID:"), m_id);
    form->addRow(tr("Label:"), m_label);
    form->addRow(tr("Type:"), m_type);
    form->addRow(tr("Default:"), m_default);
    form->addRow(tr("X:"), m_x);
    form->addRow(tr("Y:"), m_y);
    form->addRow(tr("Width:"), m_width);
    form->addRow(tr("Height:"), m_height);
    form->addRow(tr("Font Size:"), m_fontSize);
    form->addRow(tr("Align:"), m_align);
    form->addRow(m_locked);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The base accept is enough here, because validate keeps OK disabled while the input is
    // unacceptable.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_id, &QLineEdit::textChanged, this, &TitleBlockFieldDialog::validate);
    // X and Y are left out because validate does not look at them.
    for (QDoubleSpinBox* box : { m_width, m_height, m_fontSize })
        connect(box, &QDoubleSpinBox::valueChanged, this, &TitleBlockFieldDialog::validate);
    m_id->setFocus();
    // Sets OK for the opening values, as the signals report only later changes. It has to come
    // after the button box is created, which validate looks up among the children.
    validate();
}

TitleBlockFieldDialog::~TitleBlockFieldDialog() = default;

// Recomputes the state of OK from scratch on each call, so the order of edits does not matter.
void TitleBlockFieldDialog::validate()
{
    auto* buttons = findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (!ok)
        return;
    const QString id = m_id->text().trimmed();
    // Tests the trimmed id, the same form field() returns, so blanks around a good id do no harm.
    bool acceptable = !id.isEmpty() && fieldIdPattern().match(id).hasMatch();
    // Duplicates matter only in add mode: when editing, the field's own id may well be in the list
    // and must not block OK.
    if (acceptable && m_addMode && m_idsInUse.contains(id, Qt::CaseSensitive))
        acceptable = false;
    ok->setEnabled(acceptable && m_width->value() > 0.0 && m_height->value() > 0.0 && m_fontSize->value() > 0.0);
}

// Starts from a default-built field and not from the one passed to the constructor. A member added
// to the struct later would therefore be lost on editing unless it is also carried over here.
velto::TitleBlockField TitleBlockFieldDialog::field() const
{
    velto::TitleBlockField result;
    result.id = m_id->text().trimmed();
    result.label = m_label->text().trimmed();
    result.type = velto::titleBlockFieldTypeFromString(m_type->currentData().toString());
    result.defaultValue = m_default->text().trimmed();
    result.x = m_x->value();
    result.y = m_y->value();
    result.width = m_width->value();
    result.height = m_height->value();
    result.fontSize = m_fontSize->value();
    result.align = velto::titleBlockAlignFromString(m_align->currentData().toString());
    result.locked = m_locked->isChecked();
    return result;
}
