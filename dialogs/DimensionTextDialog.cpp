/*
 * Edits the callout of one dimension: its texts, quantity, symbol, fit class, tolerance and
 * reference parentheses. The constructor fills the fields from a copy of the record, and each
 * later edit rebuilds the preview from another copy with the fields applied. OK sends the fields
 * through the same applyToStyle into the held record, so preview and result follow one path.
 * Deviations are shown and typed with their real sign, but the style stores the lower one negated,
 * so the conversions in both directions must stay matched.
 */
#include "dialogs/DimensionTextDialog.h"

#include "core/DimensionTextLimit.h"
#include "core/DimensionValueText.h"
#include "dialogs/TypedNumber.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fixed notation with 4 decimals, then without trailing zeros and a bare
// point: 0.1000 gives "0.1", 2.0000 gives "2".
QString trimmedFixed(double magnitude)
{
    // Four decimals guarantee a point in the text, so the loop stops there and cannot eat the
    // zeros of a whole number: 100.0000 becomes "100." and then "100".
    QString text = QString::number(magnitude, 'f', 4);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

// Writes the stored tolerance in the form parseToleranceText reads. Symmetrical 0.1 gives "0.1"; a
// deviation stored as upper 0.1 and lower 0.05 gives "+0.1/-0.05", because the lower value is kept
// with its sign reversed. Other tolerance types leave the field empty.
QString initialToleranceText(const velto::DimensionStyle& style)
{
    switch (style.toleranceType) {
    case velto::ToleranceType::Symmetrical:
        return trimmedFixed(std::abs(style.upperTolerance));
    case velto::ToleranceType::Deviation:
        return DimensionTextDialog::formatDeviation(style.upperTolerance) + u'/'
            + DimensionTextDialog::formatDeviation(-style.lowerTolerance);
    default:
        return {};
    }
}

// The ISO 286 classes are tables of sizes: an angle, an area or a volume
// read as a millimetre size would give a bore's deviations to a 45° angle.
bool takesToleranceClass(velto::DimensionKind kind)
{
    return velto::dimensionKindId(kind) != QLatin1String("unknown") && kind != velto::DimensionKind::Leader
        && velto::dimensionKindValueClass(kind) == velto::DimensionValueClass::Length;
}

QLabel* caption(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return label;
}

} // namespace

// The measured text is formatted once, before the fields are built. It fills the value field when
// there is no override, serves as its placeholder, and is what applyToStyle compares against to
// detect an override.
DimensionTextDialog::DimensionTextDialog(const velto::DimensionRecord& record, QWidget* parent)
    : QDialog(parent)
    , m_record(record)
    , m_measuredText(velto::formatPrimaryValue(record))
{
    const velto::DimensionStyle& style = m_record.style;
    setWindowTitle(tr("Edit Dimension"));
    setMinimumWidth(560);

    const QString referenceTip
        = tr("Reference dimension: wrap the callout in parentheses (not used for manufacturing)");
    m_openParen = new QToolButton(this);
    m_openParen->setObjectName(QStringLiteral("openParenthesis"));
    m_openParen->setText(QStringLiteral("("));
    m_openParen->setCheckable(true);
    m_openParen->setChecked(style.referenceParentheses);
    m_openParen->setToolTip(referenceTip);

    m_prefix = new QLineEdit(style.prefix, this);
    m_prefix->setObjectName(QStringLiteral("prefix"));
    m_prefix->setPlaceholderText(tr("note before"));
    m_prefix->setToolTip(tr("Free text before the callout"));

    m_quantity = new QSpinBox(this);
    m_quantity->setObjectName(QStringLiteral("quantity"));
    m_quantity->setRange(1, 999);
    // Stored quantities below 2 show as 1, and applyToStyle writes the number shown, so a stored 0
    // becomes 1 on OK.
    m_quantity->setValue(style.quantity < 2 ? 1 : style.quantity);
    m_quantity->setToolTip(tr("Quantity: 2 or more renders as \"2-\""));
    m_quantity->setMinimumWidth(72);

    m_symbol = new QComboBox(this);
    m_symbol->setObjectName(QStringLiteral("symbol"));
    m_symbol->setEditable(true);
    // Typed symbols are accepted as text but do not join the list.
    m_symbol->setInsertPolicy(QComboBox::NoInsert);
    m_symbol->addItems({ QString(), QString(QChar(0x00D8)), QStringLiteral("M"), QStringLiteral("R") });
    m_symbol->setToolTip(tr("Symbol before the value: Ø for a cylinder/hole, M for a thread, R for a radius"));
    m_symbol->setFixedWidth(56);
    // The default symbol is worked out on a copy, so the held record keeps its own until OK. The
    // text is set after the items are added, since filling the empty combo selects its first,
    // blank entry.
    velto::DimensionRecord effective = m_record;
    velto::applyDefaultValueSymbol(effective);
    m_symbol->setEditText(effective.style.valueSymbol);

    m_value = new QLineEdit(style.valueOverride.isEmpty() ? m_measuredText : style.valueOverride, this);
    m_value->setObjectName(QStringLiteral("value"));
    m_value->setPlaceholderText(m_measuredText);
    m_value->setToolTip(tr("Displayed value. Clear the field to revert to the measured value."));
    m_value->setMinimumWidth(80);

    m_fit = new QLineEdit(style.toleranceClass, this);
    m_fit->setObjectName(QStringLiteral("fit"));
    m_fit->setPlaceholderText(QStringLiteral("H7"));
    m_fit->setToolTip(tr("ISO tolerance class (H7, h6, js6...)"));
    m_fit->setFixedWidth(56);

    m_computeFit = new QToolButton(this);
    m_computeFit->setObjectName(QStringLiteral("computeFit"));
    m_computeFit->setText(QString(QChar(0x2192)));
    m_computeFit->setToolTip(tr("Compute the numeric deviations of the tolerance class for this size (ISO 286)"));

    // Kept so that applyToStyle can tell an untouched field from an edited one.
    m_initialToleranceText = initialToleranceText(style);
    m_tolerance = new QLineEdit(m_initialToleranceText, this);
    m_tolerance->setObjectName(QStringLiteral("tolerance"));
    m_tolerance->setPlaceholderText(QStringLiteral("+0.1/0"));
    m_tolerance->setToolTip(tr("Tolerance: \"+0.1/0\" renders stacked deviations, \"0.1\" renders %1")
                                .arg(QString(QChar(0x00B1)) + QStringLiteral("0.1")));
    m_tolerance->setFixedWidth(90);

    m_suffix = new QLineEdit(style.suffix, this);
    m_suffix->setObjectName(QStringLiteral("suffix"));
    m_suffix->setPlaceholderText(tr("note after"));
    m_suffix->setToolTip(tr("Free text after the callout"));

    m_closeParen = new QToolButton(this);
    m_closeParen->setObjectName(QStringLiteral("closeParenthesis"));
    m_closeParen->setText(QStringLiteral(")"));
    m_closeParen->setCheckable(true);
    m_closeParen->setChecked(style.referenceParentheses);
    m_closeParen->setToolTip(referenceTip);

    // A font sized in pixels reports a point size of -1, so it is left as it is; the check also
    // keeps the reduced size above zero.
    QFont captionFont = font();
    if (captionFont.pointSizeF() > 1.5)
        captionFont.setPointSizeF(captionFont.pointSizeF() - 1.5);
    auto* row = new QGridLayout;
    row->setHorizontalSpacing(4);
    // The numbers are grid columns and must match the order of the fields list below. Columns 0, 6
    // and 9 hold the parentheses and the compute button and have no caption.
    const QList<std::pair<int, QString>> captions { { 1, tr("Text") }, { 2, tr("Qty") }, { 3, tr("Sym") },
        { 4, tr("Value") }, { 5, tr("Fit") }, { 7, tr("Tolerance") }, { 8, tr("Note") } };
    for (const auto& [column, text] : captions)
        row->addWidget(caption(text, captionFont, this), 0, column);
    const QList<QWidget*> fields { m_openParen, m_prefix, m_quantity, m_symbol, m_value, m_fit, m_computeFit,
        m_tolerance, m_suffix, m_closeParen };
    for (int column = 0; column < fields.size(); ++column)
        row->addWidget(fields[column], 1, column);
    // Extra width goes to the note before, the value and the note after in the ratio 2:3:2; the
    // other columns have no stretch.
    row->setColumnStretch(1, 2);
    row->setColumnStretch(4, 3);
    row->setColumnStretch(8, 2);

    m_below = new QLineEdit(style.belowText, this);
    m_below->setObjectName(QStringLiteral("belowText"));
    m_below->setPlaceholderText(tr("text below the dimension line"));
    auto* belowRow = new QGridLayout;
    belowRow->addWidget(new QLabel(tr("Below line:"), this), 0, 0);
    belowRow->addWidget(m_below, 0, 1);
    belowRow->setColumnStretch(1, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b04a30;"));
    m_error->hide();

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    QFont previewFont = font();
    if (previewFont.pointSizeF() > 0)
        previewFont.setPointSizeF(previewFont.pointSizeF() + 4);
    m_preview->setFont(previewFont);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(56);
    // Rich text is set explicitly because updatePreview always passes escaped HTML. With automatic
    // detection, text holding only entities such as &amp;lt; could be shown literally.
    m_preview->setTextFormat(Qt::RichText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &DimensionTextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DimensionTextDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(belowRow);
    layout->addWidget(m_error);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);

    // The two parentheses act as one switch. Setting a button to the state it already has emits no
    // signal, so the mutual calls end after one round. Only the opening button is read by
    // applyToStyle, so a click on the closing one counts through this link.
    connect(m_openParen, &QToolButton::toggled, this, [this](bool on) {
        m_closeParen->setChecked(on);
        updatePreview();
    });
    connect(m_closeParen, &QToolButton::toggled, this, [this](bool on) {
        m_openParen->setChecked(on);
        updatePreview();
    });
    // An error message concerns the values at the time it was shown, so the next edit of a field
    // removes it.
    const auto edited = [this] {
        m_error->hide();
        updatePreview();
    };
    for (QLineEdit* edit : { m_prefix, m_value, m_fit, m_tolerance, m_suffix, m_below })
        connect(edit, &QLineEdit::textChanged, this, edited);
    // Texts longer than a sheet can show are cut where they are typed or
    // pasted, as the console refuses them.
    for (QLineEdit* edit : { m_prefix, m_value, m_fit, m_suffix, m_below })
        edit->setMaxLength(static_cast<int>(velto::kMaxDimensionTextLength));
    connect(m_quantity, &QSpinBox::valueChanged, this, edited);
    connect(m_symbol, &QComboBox::editTextChanged, this, edited);
    connect(m_computeFit, &QToolButton::clicked, this, [this] { applyToleranceClass(); });

    // The fields were filled before their signals were connected, so the first preview has to be
    // requested here.
    updatePreview();
}

DimensionTextDialog::~DimensionTextDialog() = default;

// Gives the sign and up to four decimals: 0.021 becomes "+0.021", while -0.00002 rounds to zero
// and becomes a plain "0".
QString DimensionTextDialog::formatDeviation(double deviationMm)
{
    const QString magnitude = trimmedFixed(std::abs(deviationMm));
    // A deviation that shows as zero at 4 decimals carries no sign either.
    if (std::abs(deviationMm) < 1e-12 || magnitude == QLatin1String("0"))
        return QStringLiteral("0");
    return (deviationMm < 0 ? QStringLiteral("-") : QStringLiteral("+")) + magnitude;
}

// Empty text clears the tolerance, one number is symmetrical and two numbers around a slash are
// deviations. The style is written only after the numbers have been read, so a false result leaves
// it unchanged. A sign on a single number is dropped: "-0.1" means 0.1 both ways.
bool DimensionTextDialog::parseToleranceText(const QString& text, velto::DimensionStyle& style)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        style.toleranceType = velto::ToleranceType::None;
        style.upperTolerance = 0.0;
        style.lowerTolerance = 0.0;
        return true;
    }
    // The first slash separates upper from lower; whatever follows it is read as the lower number.
    const qsizetype slash = trimmed.indexOf(u'/');
    if (slash < 0) {
        double value = 0.0;
        if (!velto::readTypedNumber(trimmed, value))
            return false;
        style.toleranceType = velto::ToleranceType::Symmetrical;
        style.upperTolerance = std::abs(value);
        style.lowerTolerance = std::abs(value);
        return true;
    }
    double upper = 0.0;
    double lower = 0.0;
    if (!velto::readTypedNumber(trimmed.left(slash), upper) || !velto::readTypedNumber(trimmed.mid(slash + 1), lower))
        return false;
    style.toleranceType = velto::ToleranceType::Deviation;
    style.upperTolerance = upper + 0.0; // + 0.0 turns a typed "-0" into 0
    // The lower deviation is stored negated: "+0.1/-0.05" gives upper 0.1 and lower 0.05. Negating
    // a typed 0 yields -0, which the addition turns back into 0.
    style.lowerTolerance = -lower + 0.0;
    return true;
}

// Writes the fields into the given style without touching the held record, which lets both the
// preview and accept use it.
void DimensionTextDialog::applyToStyle(velto::DimensionStyle& style) const
{
    const QString value = m_value->text().trimmed();
    // An empty value, or one equal to the measured text, is stored as no override, so the
    // dimension goes on showing its measurement. With a measured text of "25", typing "25" stores
    // nothing and "26" stores an override.
    style.valueOverride = value.isEmpty() || value == m_measuredText ? QString() : value;
    // The notes keep their outer spaces, which may separate them from the value; the value, symbol
    // and fit class are trimmed.
    style.prefix = m_prefix->text();
    style.suffix = m_suffix->text();
    style.belowText = m_below->text();
    style.quantity = m_quantity->value();
    // The symbol shown on opening may be the default, and it is stored here as an explicit one.
    style.valueSymbol = m_symbol->currentText().trimmed();
    style.toleranceClass = m_fit->text().trimmed();
    style.referenceParentheses = m_openParen->isChecked();
    // The field shows at most four decimals and leaves some tolerance types blank. Parsing it
    // unedited would round a stored 0.00126 to 0.0013 or replace such a type with None, so the
    // style is left alone while the text matches the opening one.
    if (m_tolerance->text().trimmed() != m_initialToleranceText.trimmed())
        parseToleranceText(m_tolerance->text(), style);
}

// The record is updated before the base call, which closes the dialog and emits accepted, so
// listeners find the new style. Cancel goes through reject and leaves the record as it was opened.
void DimensionTextDialog::accept()
{
    applyToStyle(m_record.style);
    QDialog::accept();
}

void DimensionTextDialog::showError(const QString& message)
{
    m_error->setText(message);
    m_error->show();
}

// Turns the fit class into numeric deviations by writing them as text into the tolerance field.
// The style is not changed here; it picks them up through applyToStyle, like typed text.
void DimensionTextDialog::applyToleranceClass()
{
    const QString toleranceClass = m_fit->text().trimmed();
    if (!takesToleranceClass(m_record.type)) {
        showError(tr("ISO 286 tolerance classes apply only to lengths, diameters and radii, not to \"%1\"")
                      .arg(velto::dimensionKindDisplayName(m_record.type)));
        return;
    }
    // The size is taken in millimetres whatever unit the dimension displays, and from the held
    // record, so a number typed into the value field has no effect on it.
    const double size = std::abs(velto::dimensionValueInUnit(m_record, velto::DimensionUnit::Millimetre));
    const velto::ToleranceLimits limits = velto::toleranceClassLimits(toleranceClass, size);
    if (!limits.valid) {
        showError(tr("Unknown tolerance class \"%1\" or size %2 out of range (supported: D-H/JS holes, d-p shafts, "
                     "IT5-11, up to 500 mm)")
                      .arg(toleranceClass, QString::number(size, 'f', 1)));
        return;
    }
    // Hidden explicitly because setting the text the field already holds emits no change signal,
    // and the edit handler would then not run.
    m_error->hide();
    // Limits of 0.021 and 0 give "+0.021/0". The lower limit is written with its real sign;
    // parseToleranceText does the negation.
    m_tolerance->setText(formatDeviation(limits.upper) + u'/' + formatDeviation(limits.lower));
}

// Starts from a fresh copy of the held record each time, so earlier keystrokes leave no trace in
// the preview.
void DimensionTextDialog::updatePreview()
{
    velto::DimensionRecord shown = m_record;
    applyToStyle(shown.style);
    velto::applyDefaultValueSymbol(shown);
    const velto::DimensionTextParts parts = velto::makeDimensionTextParts(shown);
    QString html;
    if (parts.upper.isEmpty() && parts.lower.isEmpty()) {
        // Escaping comes before the line breaks are inserted; in the other order the break tags
        // would be escaped and shown as text.
        html = velto::joinDimensionTextParts(parts).toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
    } else {
        const QString trailing = parts.trailing.isEmpty()
            ? QString()
            : QStringLiteral("<td rowspan='2' valign='middle'>%1</td>").arg(parts.trailing.toHtmlEscaped());
        // The value and trailing cells span both rows, so the lower deviation alone fills the
        // second row, right under the upper one. Passing the four strings in a single arg call
        // replaces the markers in one pass, so a typed "%2" inside a note stays as typed.
        html
            = QStringLiteral("<table cellspacing='0' cellpadding='0'><tr><td rowspan='2' valign='middle'>%1</td>"
                             "<td style='font-size:small'>%2</td>%3</tr><tr><td style='font-size:small'>%4</td>"
                             "</tr></table>")
                  .arg(parts.value.toHtmlEscaped(), parts.upper.toHtmlEscaped(), trailing, parts.lower.toHtmlEscaped());
    }
    if (!parts.below.isEmpty())
        html += QStringLiteral("<br/><span>%1</span>").arg(parts.below.toHtmlEscaped());
    m_preview->setText(html);
}
