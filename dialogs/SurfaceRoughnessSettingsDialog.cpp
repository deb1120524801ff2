/*
 * Builds a settings form for surface roughness whose widgets hold the pending state until OK. The
 * constructor loads the stored settings into the widgets, connects their signals, then measures
 * the polished widgets to fix sizes. Each edit runs updatePreview, which reads the widgets back
 * and redraws the sample label. Colours live as a property on their buttons, written by
 * styleRoughnessColorButton and read by buttonColor, so no separate colour list has to be kept in
 * step. accept gathers the rule rows, checks them against the Ra values in use and only then
 * writes the settings.
 */
#include "dialogs/SurfaceRoughnessSettingsDialog.h"

#include "core/roughness/SurfaceRoughnessSettings.h"
#include "dialogs/CellWidgetMargins.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The colour property is the real store of a button's colour: the preview and accept read it, not
// the button text or style sheet.
const char* const kColorProperty = "roughnessColor";
const char* const kPrefixProperty = "roughnessPrefix";
const QChar kTriangle(0x25BD);

// The lower bound is one step at the six decimals of makeRaSpinBox, so zero and negative values
// cannot be entered.
constexpr double kMinimumRa = 1e-6;
constexpr double kMaximumRa = 1000000.0;
// Far below the spin boxes' step of 0.000001, so it absorbs floating-point noise without merging
// two distinct entries.
constexpr double kSameRuleValue = 1e-12;

// Shared by the preview and the rule rows, so both round and clamp alike and equal entries compare
// as equal. The decimals are set before the value, because a QDoubleSpinBox rounds to its current
// decimals, two by default: 0.025 would otherwise lose its last digit.
QDoubleSpinBox* makeRaSpinBox(QWidget* parent, double value)
{
    auto* spin = new QDoubleSpinBox(parent);
    spin->setRange(kMinimumRa, kMaximumRa);
    spin->setDecimals(6);
    spin->setValue(value);
    return spin;
}

// The 'g' format drops trailing zeros, so 3.2 reads "3.2" and not "3.200000"; very small values
// turn to exponent form, 0.00005 reading "5e-05".
QString raText(double value)
{
    return QString::number(value, 'g', 12);
}

// Gives an invalid QColor for a null button or one that was never styled; callers test isValid
// rather than the pointer.
QColor buttonColor(const QPushButton* button)
{
    return button ? button->property(kColorProperty).value<QColor>() : QColor();
}

} // namespace

// An invalid colour leaves the button as it was. The prefix is read here on each call, so it has
// to be set on the button before the first one.
void styleRoughnessColorButton(QPushButton* button, const QColor& color)
{
    if (!button || !color.isValid())
        return;
    button->setProperty(kColorProperty, color);
    const QString name = color.name(QColor::HexRgb).toUpper();
    const QString prefix = button->property(kPrefixProperty).toString();
    button->setText(prefix.isEmpty() ? name : QStringLiteral("%1  %2").arg(prefix, name));
    // Text flips between white and near-black by HSL lightness on a scale of 0 to 255: pure red,
    // at about 127, gets white text, while white, at 255, gets dark text.
    const QString textColor = color.lightness() < 146 ? QStringLiteral("#FFFFFF") : QStringLiteral("#101010");
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; font-weight: 600; }")
                              .arg(color.name(QColor::HexRgb).toLower(), textColor));
}

// The signals are connected only after the widgets exist and hold their stored values, so filling
// them does not run updatePreview on pointers that are still null. The size calculations come last
// because they need the finished rows and the applied style sheets.
SurfaceRoughnessSettingsDialog::SurfaceRoughnessSettingsDialog(QWidget* parent, const QList<double>& raValuesInUse)
    : QDialog(parent)
    , m_inUse(raValuesInUse)
{
    setWindowTitle(tr("Surface Roughness Settings"));
    setMinimumWidth(540);
    const velto::SurfaceRoughnessSettings settings;

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    m_notation = new QComboBox(this);
    // The stored notation name travels as item data, so lookup and saving do not depend on the
    // translated item text.
    m_notation->addItem(tr("Ra"), velto::surfaceRoughnessNotationName(velto::SurfaceRoughnessNotation::Ra));
    m_notation->addItem(
        tr("Company triangles"), velto::surfaceRoughnessNotationName(velto::SurfaceRoughnessNotation::CompanyTriangle));
    // findData gives -1 for a name that is not in the list; the first entry, Ra, is then chosen.
    const int notationIndex = m_notation->findData(velto::surfaceRoughnessNotationName(settings.defaultNotation()));
    m_notation->setCurrentIndex(std::max(notationIndex, 0));
    form->addRow(tr("Default notation:"), m_notation);

    m_raPrecision = new QSpinBox(this);
    m_raPrecision->setRange(0, 8);
    m_raPrecision->setValue(settings.raPrecision());
    form->addRow(tr("Ra precision:"), m_raPrecision);

    const std::vector<double> recent = settings.recentRaValues();
    auto* recentBox = new QWidget(this);
    auto* recentLayout = new QVBoxLayout(recentBox);
    recentLayout->setContentsMargins(0, 0, 0, 0);
    m_recent = new QListWidget(recentBox);
    m_recent->setMaximumHeight(110);
    for (double value : recent)
        m_recent->addItem(raText(value));
    m_clearHistory = new QPushButton(tr("Clear history"), recentBox);
    m_clearHistory->setEnabled(m_recent->count() > 0);
    recentLayout->addWidget(m_recent);
    recentLayout->addWidget(m_clearHistory, 0, Qt::AlignRight);
    form->addRow(tr("Recent Ra values:"), recentBox);

    // The preview starts at the first recent value, or at 3.2 when the history is empty.
    m_previewRa = makeRaSpinBox(this, recent.empty() ? 3.2 : recent.front());
    form->addRow(tr("Preview Ra:"), m_previewRa);

    m_previewTriangles = new QComboBox(this);
    // The count is kept as item data beside the symbols, so updatePreview reads a number instead
    // of counting characters.
    for (int count = 1; count <= 3; ++count)
        m_previewTriangles->addItem(QString(count, kTriangle), count);
    form->addRow(tr("Preview triangle level:"), m_previewTriangles);

    m_preview = new QLabel(this);
    QFont previewFont = m_preview->font();
    previewFont.setPointSizeF(previewFont.pointSizeF() + 6.0);
    m_preview->setFont(previewFont);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setMinimumHeight(48);
    m_preview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    form->addRow(tr("Preview:"), m_preview);

    m_faceColoring = new QCheckBox(tr("Color annotated faces"), this);
    m_faceColoring->setChecked(settings.faceColoringEnabled());
    form->addRow(QString(), m_faceColoring);

    auto* triangleRow = new QWidget(this);
    auto* triangleLayout = new QHBoxLayout(triangleRow);
    triangleLayout->setContentsMargins(0, 0, 0, 0);
    for (int count = 1; count <= 3; ++count) {
        auto* button = new QPushButton(triangleRow);
        button->setMinimumWidth(78);
        // Set before styling, since styleRoughnessColorButton builds the button text from this
        // prefix.
        button->setProperty(kPrefixProperty, QString(count, kTriangle));
        styleRoughnessColorButton(button, settings.triangleColor(count));
        connect(button, &QPushButton::clicked, this, [this, button] { chooseButtonColor(button); });
        triangleLayout->addWidget(button);
        // Slot 0 holds the colour for one triangle and slot 2 for three; updatePreview and accept
        // use the same shift by one.
        m_triangleButtons[count - 1] = button;
    }
    form->addRow(tr("Triangle colors:"), triangleRow);

    auto* rulesBox = new QWidget(this);
    auto* rulesLayout = new QVBoxLayout(rulesBox);
    rulesLayout->setContentsMargins(0, 0, 0, 0);
    m_rules = new QTableWidget(0, 2, rulesBox);
    m_rules->setHorizontalHeaderLabels({ tr("Ra value"), tr("Color") });
    m_rules->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_rules->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_rules->verticalHeader()->setVisible(false);
    m_rules->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rules->setSelectionMode(QAbstractItemView::SingleSelection);
    m_rules->setMaximumHeight(190);
    rulesLayout->addWidget(m_rules);
    auto* ruleButtons = new QHBoxLayout;
    ruleButtons->addStretch(1);
    m_addRule = new QPushButton(tr("Add Ra"), rulesBox);
    m_deleteRule = new QPushButton(tr("Delete"), rulesBox);
    ruleButtons->addWidget(m_addRule);
    ruleButtons->addWidget(m_deleteRule);
    rulesLayout->addLayout(ruleButtons);
    form->addRow(tr("Ra colors:"), rulesBox);
    // Stored rules go through the same addRuleRow as new ones, so both kinds of row get the same
    // widgets and connections.
    for (const velto::RaColorRule& rule : settings.raColorRules())
        addRuleRow(rule.value, rule.color);

    auto* note = new QLabel(tr("Ra values are displayed without a unit suffix. Triangle notation uses the text symbols "
                               "shown in the preview."),
        this);
    note->setWordWrap(true);
    layout->addWidget(note);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The standard buttons would speak English under a Japanese interface.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    layout->addWidget(buttons);
    // OK goes to this class's accept with its checks, which can keep the dialog open; Cancel goes
    // straight to the base reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &SurfaceRoughnessSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_notation, &QComboBox::currentIndexChanged, this, &SurfaceRoughnessSettingsDialog::updatePreview);
    connect(m_raPrecision, &QSpinBox::valueChanged, this, &SurfaceRoughnessSettingsDialog::updatePreview);
    connect(m_previewRa, &QDoubleSpinBox::valueChanged, this, &SurfaceRoughnessSettingsDialog::updatePreview);
    connect(m_previewTriangles, &QComboBox::currentIndexChanged, this, &SurfaceRoughnessSettingsDialog::updatePreview);
    connect(m_clearHistory, &QPushButton::clicked, this, &SurfaceRoughnessSettingsDialog::clearHistory);
    connect(m_faceColoring, &QCheckBox::toggled, this, [this](bool enabled) {
        setColoringControlsEnabled(enabled);
        updatePreview();
    });
    connect(m_addRule, &QPushButton::clicked, this, &SurfaceRoughnessSettingsDialog::addRaRule);
    connect(m_deleteRule, &QPushButton::clicked, this, &SurfaceRoughnessSettingsDialog::deleteCurrentRule);

    // Both calls set the opening state by hand, because the connections above react only to later
    // changes.
    setColoringControlsEnabled(m_faceColoring->isChecked());
    updatePreview();
    // An explicit minimum width replaces a button's own minimum in the
    // layout; 78 px alone would let the layout cut the triangles and the
    // colour name, which only the polished style sheet sizes.
    ensurePolished();
    for (QPushButton* button : m_triangleButtons)
        button->setMinimumWidth(std::max(78, button->minimumSizeHint().width()));
    // The colour column sizes to its header text; the rule buttons need more.
    int ruleButtonWidth = 0;
    // With no rules the width stays 0 and the 130 px floor below applies.
    for (int row = 0; row < m_rules->rowCount(); ++row)
        ruleButtonWidth = std::max(ruleButtonWidth, ruleButton(row)->sizeHint().width());
    m_rules->horizontalHeader()->setMinimumSectionSize(std::max(ruleButtonWidth, 130));
    // Rows as high as the polished widgets in them, or the bold colour
    // names are cut at top and bottom.
    int editorHeight = 0;
    for (int row = 0; row < m_rules->rowCount(); ++row) {
        editorHeight = std::max(editorHeight, ruleButton(row)->minimumSizeHint().height());
        editorHeight = std::max(editorHeight, m_rules->cellWidget(row, 0)->minimumSizeHint().height());
    }
    const int rowHeight = std::max(m_rules->verticalHeader()->defaultSectionSize(),
        editorHeight + velto::dialogs::cellWidgetMargins(*m_rules).height());
    // The default size serves rows that addRaRule inserts later; the loop after it sets the rows
    // already present.
    m_rules->verticalHeader()->setDefaultSectionSize(rowHeight);
    for (int row = 0; row < m_rules->rowCount(); ++row)
        m_rules->setRowHeight(row, rowHeight);
    // The form gives the table only its minimum, which is less than one row:
    // three rules stay in sight, more scroll.
    const int threeRows = m_rules->horizontalHeader()->sizeHint().height()
        + 3 * m_rules->verticalHeader()->defaultSectionSize() + 2 * m_rules->frameWidth();
    // The table's maximum height wins when three rows need more. With a 30 px header, 60 px rows
    // and a 1 px frame, three rows take 212 px and the minimum becomes 190.
    m_rules->setMinimumHeight(std::min(threeRows, m_rules->maximumHeight()));
    // The word-wrapped note trades width for height; the dialog must still
    // never be lower than its rows need.
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    // That minimum counts the note on one line; at the dialog's own width it
    // wraps, and the rows it pushes down would run into each other. The
    // dialog opens at the height its rows take at that width.
    layout->activate();
    const int openingWidth = std::max(minimumWidth(), layout->totalMinimumSize().width());
    resize(openingWidth, std::max(minimumHeight(), layout->totalHeightForWidth(openingWidth)));
}

// Appends a row without checking for duplicates or refreshing the preview; addRaRule does both
// around its call. The table takes ownership of the cell widgets, so removing the row also
// disposes of them.
void SurfaceRoughnessSettingsDialog::addRuleRow(double value, const QColor& color)
{
    const int row = m_rules->rowCount();
    m_rules->insertRow(row);
    auto* spin = makeRaSpinBox(m_rules, value);
    // Connected after the box has its value, so filling the table while the dialog is being built
    // triggers no preview.
    connect(spin, &QDoubleSpinBox::valueChanged, this, &SurfaceRoughnessSettingsDialog::updatePreview);
    m_rules->setCellWidget(row, 0, spin);
    auto* button = new QPushButton(m_rules);
    styleRoughnessColorButton(button, color);
    // Captures the button and not its row number, which would go stale once an earlier row is
    // deleted.
    connect(button, &QPushButton::clicked, this, [this, button] { chooseButtonColor(button); });
    m_rules->setCellWidget(row, 1, button);
}

// NaN stands for a row without a spin box. Any comparison with NaN is false, so such a row matches
// nothing in updatePreview or addRaRule.
double SurfaceRoughnessSettingsDialog::ruleValue(int row) const
{
    const auto* spin = qobject_cast<const QDoubleSpinBox*>(m_rules->cellWidget(row, 0));
    return spin ? spin->value() : std::nan("");
}

// Null when the cell holds no button; buttonColor and accept allow for that.
QPushButton* SurfaceRoughnessSettingsDialog::ruleButton(int row) const
{
    return qobject_cast<QPushButton*>(m_rules->cellWidget(row, 1));
}

// A cancelled picker returns an invalid colour and the button keeps its old one. The choice stays
// on the button until accept stores it.
void SurfaceRoughnessSettingsDialog::chooseButtonColor(QPushButton* button)
{
    const QColor chosen = QColorDialog::getColor(buttonColor(button), this, tr("Choose face color"));
    if (chosen.isValid())
        styleRoughnessColorButton(button, chosen);
    updatePreview();
}

// Recomputes the label, its background and the enabled inputs from the widgets alone. It keeps no
// state of its own, so it can run after any change and in any order.
void SurfaceRoughnessSettingsDialog::updatePreview()
{
    velto::SurfaceRoughnessNotation notation = velto::SurfaceRoughnessNotation::Ra;
    velto::parseSurfaceRoughnessNotation(m_notation->currentData().toString(), notation);
    const bool triangles = notation == velto::SurfaceRoughnessNotation::CompanyTriangle;

    velto::SurfaceRoughnessRecord record;
    record.notation = notation;
    record.raValue = m_previewRa->value();
    record.triangleCount = m_previewTriangles->currentData().toInt();
    m_preview->setText(velto::surfaceRoughnessLabel(record, m_raPrecision->value()));

    QColor color;
    if (triangles) {
        // The count 1 to 3 maps to index 0 to 2. The clamp keeps the index inside the array even
        // if the combo box has no current data, where toInt gives 0 and the index would be -1.
        color = buttonColor(m_triangleButtons[std::clamp(record.triangleCount - 1, 0, 2)]);
    } else {
        // The first matching row wins when two rows hold the same value. With no match the colour
        // stays invalid and the label goes without a background.
        for (int row = 0; row < m_rules->rowCount(); ++row) {
            if (std::abs(ruleValue(row) - m_previewRa->value()) < kSameRuleValue) {
                color = buttonColor(ruleButton(row));
                break;
            }
        }
    }
    if (color.isValid() && m_faceColoring->isChecked())
        m_preview->setStyleSheet(
            QStringLiteral("QLabel { background: %1; color: #101010; }").arg(color.name(QColor::HexRgb).toLower()));
    else
        m_preview->setStyleSheet(QString());

    // Only the input that belongs to the chosen notation can be edited; the other keeps its value
    // for when the notation is switched back.
    m_previewRa->setEnabled(!triangles);
    m_previewTriangles->setEnabled(triangles);
}

// Covers just the colour widgets. Their values remain while disabled, and accept still stores
// them.
void SurfaceRoughnessSettingsDialog::setColoringControlsEnabled(bool enabled)
{
    for (QPushButton* button : m_triangleButtons)
        button->setEnabled(enabled);
    m_rules->setEnabled(enabled);
    m_addRule->setEnabled(enabled);
    m_deleteRule->setEnabled(enabled);
}

// Empties only the visible list and sets a flag; accept does the actual clearing, so Cancel leaves
// the stored history intact.
void SurfaceRoughnessSettingsDialog::clearHistory()
{
    m_clearHistoryRequested = true;
    m_recent->clear();
    m_clearHistory->setEnabled(false);
}

// Finds a free value by doubling from 0.8, so a new row does not duplicate an existing one.
void SurfaceRoughnessSettingsDialog::addRaRule()
{
    double candidate = 0.8;
    for (int row = 0; row < m_rules->rowCount(); ++row) {
        if (std::abs(ruleValue(row) - candidate) < kSameRuleValue) {
            candidate *= 2.0;
            // Restarts the scan, the loop's increment bringing the row to 0. With rows 1.6 and
            // 0.8, the second row turns 0.8 into 1.6, and only a fresh pass sees that 1.6 is taken
            // too, giving 3.2.
            row = -1;
        }
    }
    const int existing = m_rules->rowCount();
    // Stepping the hue by 67 degrees sets neighbouring new rows apart: row 0 gets 275, row 1 gets
    // 342 and row 2 gets 409 % 360 = 49. The row count is read before insertion, so it is also the
    // index of the new row to select.
    addRuleRow(candidate, QColor::fromHsv((existing * 67 + 275) % 360, 170, 220));
    m_rules->selectRow(existing);
    updatePreview();
}

void SurfaceRoughnessSettingsDialog::deleteCurrentRule()
{
    // currentRow is -1 when the table has no current cell.
    const int row = m_rules->currentRow();
    if (row < 0)
        return;
    // Tests the value now shown in the row, not the one it was loaded with; a row renamed first
    // and then deleted is caught by the check in accept.
    const double value = ruleValue(row);
    const bool inUse = std::any_of(
        m_inUse.begin(), m_inUse.end(), [value](double used) { return velto::nearlyEqualRa(value, used); });
    if (inUse) {
        QMessageBox::warning(this, tr("Ra value is in use"),
            tr("Ra %1 is used by an existing annotation and cannot be deleted.").arg(raText(value)));
        return;
    }
    m_rules->removeRow(row);
    updatePreview();
}

// All checks come before the first write, and each failure returns without calling the base
// accept, so the dialog stays open with the edits intact.
void SurfaceRoughnessSettingsDialog::accept()
{
    velto::SurfaceRoughnessNotation notation = velto::SurfaceRoughnessNotation::Ra;
    velto::parseSurfaceRoughnessNotation(m_notation->currentData().toString(), notation);

    std::vector<velto::RaColorRule> rules;
    for (int row = 0; row < m_rules->rowCount(); ++row) {
        const auto* spin = qobject_cast<const QDoubleSpinBox*>(m_rules->cellWidget(row, 0));
        const QPushButton* button = ruleButton(row);
        if (spin && button)
            rules.push_back({ spin->value(), buttonColor(button) });
    }

    // Looks from the used values towards the rules, which catches deleted and renamed rows alike:
    // with 1.6 in use and only 0.8 and 3.2 in the table, the save is refused.
    for (double used : m_inUse) {
        const bool kept = std::any_of(rules.begin(), rules.end(),
            [used](const velto::RaColorRule& rule) { return velto::nearlyEqualRa(used, rule.value); });
        if (!kept) {
            QMessageBox::warning(this, tr("Ra value is in use"),
                tr("Ra %1 is used by an existing annotation and its color rule cannot be removed or renamed.")
                    .arg(raText(used)));
            return;
        }
    }

    const velto::SurfaceRoughnessSettings settings;
    QString error;
    // Goes first because it is the one setter here that reports failure; returning at this point
    // leaves the settings below unwritten.
    if (!settings.setRaColorRules(rules, &error)) {
        QMessageBox::warning(this, tr("Invalid color rules"), error);
        return;
    }
    settings.setDefaultNotation(notation);
    settings.setRaPrecision(m_raPrecision->value());
    settings.setFaceColoringEnabled(m_faceColoring->isChecked());
    for (int count = 1; count <= 3; ++count)
        settings.setTriangleColor(count, buttonColor(m_triangleButtons[count - 1]));
    if (m_clearHistoryRequested)
        settings.clearRecentRaValues();
    QDialog::accept();
}
