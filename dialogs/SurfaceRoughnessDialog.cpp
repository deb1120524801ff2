/*
 * Edits a copy of a surface roughness record, either as an Ra value or as a triangle level, with a
 * live preview. The notation box decides which of the two inputs is enabled. Each change rebuilds
 * the preview from a temporary record, while the dialog's own record is written in accept, which
 * checks the Ra number and then the whole record before closing.
 */
#include "dialogs/SurfaceRoughnessDialog.h"

#include "core/roughness/SurfaceRoughnessSettings.h"
#include "dialogs/TypedNumber.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString raItemText(double value)
{
    return QString::number(value, 'g', 12);
}

} // namespace

SurfaceRoughnessDialog::SurfaceRoughnessDialog(const velto::SurfaceRoughnessRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
{
    setWindowTitle(tr("Surface Roughness"));
    setMinimumWidth(360);

    m_notation = new QComboBox(this);
    m_notation->setObjectName(QStringLiteral("notation"));
    m_notation->addItem(tr("Ra"), QStringLiteral("ra"));
    m_notation->addItem(tr("Company triangles"), QStringLiteral("company_triangle"));
    const int current = m_notation->findData(velto::surfaceRoughnessNotationName(record.notation));
    // findData returns -1 for a name not in the list; the first entry, Ra, is then selected.
    m_notation->setCurrentIndex(current >= 0 ? current : 0);

    m_ra = new QComboBox(this);
    m_ra->setObjectName(QStringLiteral("raValue"));
    m_ra->setEditable(true);
    // Typed values stay in the edit line and are not added to the list.
    m_ra->setInsertPolicy(QComboBox::NoInsert);
    auto* validator = new QDoubleValidator(1e-6, 1e6, 8, m_ra);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(velto::typedNumberLocale());
    m_ra->setValidator(validator);
    const velto::SurfaceRoughnessSettings settings;
    for (const velto::RaColorRule& rule : settings.raColorRules())
        m_ra->addItem(raItemText(rule.value), rule.value);
    for (double value : settings.recentRaValues()) {
        // A recent value that already has an entry, from a colour rule or an earlier recent value,
        // is not listed twice.
        if (m_ra->findData(value) < 0)
            m_ra->addItem(raItemText(value), value);
    }
    // Set after the list is filled, because the first item added to an empty combo box becomes
    // current and puts its own text in the line.
    m_ra->setEditText(record.raValue ? raItemText(*record.raValue) : QStringLiteral("3.2"));

    m_triangles = new QSpinBox(this);
    m_triangles->setObjectName(QStringLiteral("triangleLevel"));
    m_triangles->setRange(1, 3);
    // Clamped to the range above, so a stored count of 0 shows as 1.
    m_triangles->setValue(record.triangleCount);
    m_triangles->setPrefix(QString(QChar(0x25BD)) + QStringLiteral(" x "));

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    QFont previewFont = font();
    // A font sized in pixels reports -1 here and keeps its size.
    if (previewFont.pointSizeF() > 0)
        previewFont.setPointSizeF(previewFont.pointSizeF() + 5);
    m_preview->setFont(previewFont);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(42);

    auto* form = new QFormLayout;
    form->addRow(tr("Notation:"), m_notation);
    form->addRow(tr("Ra value:"), m_ra);
    form->addRow(tr("Triangle level:"), m_triangles);
    form->addRow(tr("Preview:"), m_preview);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &SurfaceRoughnessDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SurfaceRoughnessDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_notation, &QComboBox::currentIndexChanged, this, [this] {
        updateEnabledState();
        updatePreview();
    });
    connect(m_ra, &QComboBox::editTextChanged, this, [this] { updatePreview(); });
    connect(m_triangles, &QSpinBox::valueChanged, this, [this] { updatePreview(); });

    // The signals report later changes only, so the opening state is set by hand.
    updateEnabledState();
    updatePreview();
}

SurfaceRoughnessDialog::~SurfaceRoughnessDialog() = default;

velto::SurfaceRoughnessNotation SurfaceRoughnessDialog::chosenNotation() const
{
    velto::SurfaceRoughnessNotation notation = velto::SurfaceRoughnessNotation::Ra;
    velto::parseSurfaceRoughnessNotation(m_notation->currentData().toString(), notation);
    return notation;
}

void SurfaceRoughnessDialog::updateEnabledState()
{
    const QString name = m_notation->currentData().toString();
    m_ra->setEnabled(name == QLatin1String("ra"));
    m_triangles->setEnabled(name == QLatin1String("company_triangle"));
}

void SurfaceRoughnessDialog::updatePreview()
{
    velto::SurfaceRoughnessRecord shown = m_record;
    shown.notation = chosenNotation();
    shown.triangleCount = m_triangles->value();
    // Cleared first, so that text that cannot be read previews without a value instead of showing
    // the record's old one.
    shown.raValue.reset();
    double ra = 0.0;
    if (shown.notation != velto::SurfaceRoughnessNotation::CompanyTriangle
        && velto::readTypedNumber(m_ra->currentText(), ra))
        shown.raValue = ra;
    m_preview->setText(velto::surfaceRoughnessLabel(shown, velto::SurfaceRoughnessSettings().raPrecision()));
}

void SurfaceRoughnessDialog::accept()
{
    m_record.notation = chosenNotation();
    m_record.triangleCount = m_triangles->value();
    if (m_record.notation == velto::SurfaceRoughnessNotation::CompanyTriangle) {
        // A triangle record carries no Ra value, so one left from the earlier notation is dropped.
        m_record.raValue.reset();
    } else {
        double ra = 0.0;
        // Written as !(ra > 0.0) so that a NaN is refused along with zero and negative numbers.
        if (!velto::readTypedNumber(m_ra->currentText(), ra) || !(ra > 0.0)) {
            QMessageBox::warning(this, tr("Invalid Ra"), tr("Ra must be a positive number."));
            return;
        }
        m_record.raValue = ra;
    }
    QString error;
    // Runs after the fields are filled in, as it judges the record as a whole; its message is
    // shown and the dialog stays open.
    if (!velto::validateSurfaceRoughness(m_record, error, false)) {
        QMessageBox::warning(this, tr("Invalid Surface Roughness"), error);
        return;
    }
    QDialog::accept();
}
