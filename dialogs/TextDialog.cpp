/*
 * Lets the user edit a line of text with its height, line weight and colour. The constructor fills
 * the widgets from the given properties and ties the OK button to the text being non-blank.
 * Height, weight and text stay in their widgets and are read from there by the accessors, while
 * the colour is kept in m_color because its button only displays it. chooseColor changes that
 * member and showColor then redraws the button.
 */
#include "dialogs/TextDialog.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The dialog belongs to the window's sheet tools: its texts are translated
// in the window's context, written out at each call so that lupdate sees them.

constexpr int kSwatchPx = 24;

} // namespace

TextDialog::TextDialog(const QString& text, const velto::DrawingTextProps& props, QWidget* parent)
    : QDialog(parent)
    , m_color(props.color)
{
    setWindowTitle(QCoreApplication::translate("MainWindow", "2D Text"));
    setMinimumWidth(360);

    m_text = new QLineEdit(text, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setPlaceholderText(QCoreApplication::translate("MainWindow", "Enter text..."));

    m_height = new QDoubleSpinBox(this);
    m_height->setObjectName(QStringLiteral("height"));
    // The box clamps to its range, so a stored height of 0.5 opens as 1.0 and is returned as 1.0
    // even if the user changes nothing.
    m_height->setRange(1.0, 50.0);
    m_height->setDecimals(1);
    m_height->setSuffix(QStringLiteral(" mm"));
    m_height->setValue(props.heightMm);

    m_lineWeight = new QDoubleSpinBox(this);
    m_lineWeight->setObjectName(QStringLiteral("lineWeight"));
    m_lineWeight->setRange(0.05, 2.0);
    // Set before the value, as the box rounds to the decimals in force when setValue runs.
    m_lineWeight->setDecimals(2);
    m_lineWeight->setSingleStep(0.05);
    m_lineWeight->setSuffix(QStringLiteral(" mm"));
    m_lineWeight->setValue(props.lineWeightMm);

    m_colorButton = new QPushButton(this);
    m_colorButton->setObjectName(QStringLiteral("color"));
    m_colorButton->setIconSize(QSize(kSwatchPx, kSwatchPx));
    connect(m_colorButton, &QPushButton::clicked, this, &TextDialog::chooseColor);
    // Draws the opening colour; later calls come from chooseColor.
    showColor();

    // A grid, not a form: the colour button is taller than a line, and its
    // label belongs at its middle.
    auto* form = new QGridLayout;
    int rows = 0;
    // Captures the row counter by reference, which is fine because the lambda is used only inside
    // this constructor. The buddy link lets a caption with a mnemonic move the focus to its field.
    const auto addRow = [this, form, &rows](const QString& label, QWidget* field) {
        auto* caption = new QLabel(label, this);
        caption->setBuddy(field);
        form->addWidget(caption, rows, 0, Qt::AlignLeft | Qt::AlignVCenter);
        form->addWidget(field, rows, 1);
        ++rows;
    };
    addRow(QCoreApplication::translate("MainWindow", "Text:"), m_text);
    addRow(QCoreApplication::translate("MainWindow", "Height:"), m_height);
    addRow(QCoreApplication::translate("MainWindow", "Line Weight:"), m_lineWeight);
    addRow(QCoreApplication::translate("MainWindow", "Color:"), m_colorButton);
    // Gives extra width to the fields, so the captions keep their natural size.
    form->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TextDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TextDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Named here: the platform's own button texts are not translated where
    // Qt's translations are not installed.
    ok->setText(QCoreApplication::translate("MainWindow", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QCoreApplication::translate("MainWindow", "Cancel"));
    // Trims just as text() does, so a text of blanks alone counts as empty and cannot be accepted
    // with OK.
    const auto updateOk = [this, ok] { ok->setEnabled(!m_text->text().trimmed().isEmpty()); };
    connect(m_text, &QLineEdit::textChanged, this, updateOk);
    // The line edit got its text before the connection was made, so the opening state of OK has to
    // be set here.
    updateOk();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TextDialog::~TextDialog() = default;

QString TextDialog::text() const
{
    // Trimmed on reading, leaving what the user sees in the field untouched.
    return m_text->text().trimmed();
}

double TextDialog::heightMm() const
{
    return m_height->value();
}

double TextDialog::lineWeightMm() const
{
    return m_lineWeight->value();
}

void TextDialog::chooseColor()
{
    // The picker opens on the current colour and returns an invalid one when cancelled, in which
    // case m_color and the button stay as they are.
    const QColor chosen
        = QColorDialog::getColor(m_color, this, QCoreApplication::translate("MainWindow", "Text Color"));
    if (!chosen.isValid())
        return;
    m_color = chosen;
    showColor();
}

// Must follow each change of m_color, since the button does not track the member.
void TextDialog::showColor()
{
    QPixmap swatch(kSwatchPx, kSwatchPx);
    swatch.fill(m_color);
    m_colorButton->setIcon(QIcon(swatch));
    // HexRgb writes #rrggbb, so any transparency in the colour does not appear in the name.
    m_colorButton->setText(m_color.name(QColor::HexRgb));
}
