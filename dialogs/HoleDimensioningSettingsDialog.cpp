/*
 * Shows the stored hole settings in three groups (position style, callout words, a table of rules)
 * and writes them back when OK is pressed. The constructor loads the values from the settings
 * store, and populateRuleTable turns each rule into a table row. While the dialog is open, the
 * widgets hold the state: a row's colour lives in its button's property, and its key, class and
 * stored label live in data roles of the type cell. collectRules reads the rows back into rules,
 * and accept saves them with the other groups. Reset Defaults changes the widgets alone, so it
 * takes effect in the store at the next OK.
 */
#include "dialogs/HoleDimensioningSettingsDialog.h"

#include "core/DimensionProfile.h"
#include "dialogs/CellWidgetMargins.h"
#include "planning/holes/HoleCalloutSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// styleColorButton writes this property, and chooseHoleColor and collectRules read it back. It is
// the row's record of its colour, so a button coloured in another way would be saved with its old
// one.
const char* const kHoleColorProperty = "holeColor";
// Read in the constructor and written in accept; both must use the same key, or the choice would
// not come back when the dialog is opened again.
const QString kPositionStyleKey = QStringLiteral("dimensions/holePositionStyle");

// The order must match the header labels set in the constructor. ColumnCount stays last, so that
// it gives the table its number of columns.
enum Column { TypeColumn = 0, ColorColumn, PrefixColumn, SuffixColumn, ToleranceColumn, ColumnCount };

// The row is 8 pixels higher than the fields in it, which leaves room around them; raise both
// together.
constexpr int kRowHeight = 34;
constexpr int kFieldHeight = 26;

QLineEdit* makeField(const QString& text, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    edit->setMinimumHeight(kFieldHeight);
    return edit;
}

// A blank word would leave a callout without its word; the language's default
// stands in. A word with blanks around it is kept as the user typed it.
QString wordOrDefault(const QLineEdit* edit, const QString& fallback)
{
    return edit->text().trimmed().isEmpty() ? fallback : edit->text();
}

// The built-in rules' names as the planning library stores them; the table
// shows them in the interface's language and stores them unchanged.
constexpr const char* kBuiltInRuleLabels[] = {
    QT_TRANSLATE_NOOP("HoleDimensioningSettingsDialog", "Precision hole"),
    QT_TRANSLATE_NOOP("HoleDimensioningSettingsDialog", "Normal hole"),
    QT_TRANSLATE_NOOP("HoleDimensioningSettingsDialog", "Threaded hole"),
};

// The label's role in a rule row's type cell, beside the shown text.
constexpr int kStoredLabelRole = Qt::UserRole + 2;

// Translates a label that equals a built-in name and returns any other label unchanged. The result
// is for display and must not be saved: a rule stored under its translation would no longer match
// a built-in name and would stay in that language.
QString shownRuleLabel(const QString& label)
{
    for (const char* builtIn : kBuiltInRuleLabels) {
        if (label == QLatin1String(builtIn))
            return HoleDimensioningSettingsDialog::tr(builtIn);
    }
    return label;
}

} // namespace

void styleColorButton(QPushButton* button, const QColor& color)
{
    // An invalid colour leaves the button's text and property as they were, so a bad value never
    // replaces a good one.
    if (!button || !color.isValid())
        return;
    const QString name = color.name(QColor::HexRgb).toUpper();
    button->setProperty(kHoleColorProperty, name);
    button->setText(name);
    // Weighted brightness from 0 to 1, with green counting most. Pure red gives 0.299, below 0.55,
    // and gets white text; yellow gives 0.299 + 0.587 = 0.886 and gets dark text.
    const double luminance = 0.299 * color.redF() + 0.587 * color.greenF() + 0.114 * color.blueF();
    const QString textColor = luminance < 0.55 ? QStringLiteral("#ffffff") : QStringLiteral("#101010");
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid #c8ced8; "
                                         "border-radius: 5px; padding: 2px 8px; }")
                              .arg(color.name(QColor::HexRgb).toLower(), textColor));
}

HoleDimensioningSettingsDialog::HoleDimensioningSettingsDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Hole Dimensioning Settings"));
    setMinimumWidth(720);
    auto* layout = new QVBoxLayout(this);

    auto* styleGroup = new QGroupBox(tr("Position Style"), this);
    auto* styleLayout = new QVBoxLayout(styleGroup);
    auto* pointDistance = new QRadioButton(tr("Point distance (default)"), styleGroup);
    pointDistance->setToolTip(tr("Each hole gets individual X/Y position dimensions from datum edges"));
    auto* progressive = new QRadioButton(QStringLiteral("累進寸法 (Progressive / Ordinate)"), styleGroup);
    progressive->setToolTip(tr("All holes measured cumulatively from a single origin along a shared baseline"));
    // The ids 0 and 1 are what accept reads back through checkedId, where 1 means progressive.
    m_positionStyle = new QButtonGroup(this);
    m_positionStyle->setExclusive(true);
    m_positionStyle->addButton(pointDistance, 0);
    m_positionStyle->addButton(progressive, 1);
    styleLayout->addWidget(pointDistance);
    styleLayout->addWidget(progressive);
    // The same reading as the dimension profile and the hole commands, so a
    // stored "Progressive" opens as progressive and is not rewritten on OK.
    const bool storedProgressive = velto::isProgressiveHolePositionStyle(
        QSettings()
            .value(kPositionStyleKey, velto::holePositionStyleName(velto::HolePositionStyle::PointDistance))
            .toString());
    (storedProgressive ? progressive : pointDistance)->setChecked(true);
    layout->addWidget(styleGroup);

    // The defaults serve as placeholders and the stored settings as text. An emptied field
    // therefore shows the very word that wordOrDefault will save for it.
    const velto::CounterboreSettings defaults = velto::defaultCounterboreSettings();
    const velto::CounterboreSettings counterbore = velto::loadCounterboreSettings();
    auto* textGroup = new QGroupBox(tr("Callout Text"), this);
    auto* textForm = new QFormLayout(textGroup);
    m_depthSymbol = makeField(velto::loadHoleDepthSymbol(), velto::defaultHoleDepthSymbol(), textGroup);
    m_depthSymbol->setToolTip(tr("Text inserted before the blind-hole depth value"));
    m_counterboreName = makeField(counterbore.name, defaults.name, textGroup);
    m_counterboreDepth = makeField(counterbore.depthSymbol, defaults.depthSymbol, textGroup);
    m_counterboreColor = new QCheckBox(tr("Use STEP face color"), textGroup);
    m_counterboreColor->setChecked(counterbore.colorRecognitionEnabled);
    textForm->addRow(tr("Blind-hole depth"), m_depthSymbol);
    textForm->addRow(tr("Counterbore name"), m_counterboreName);
    textForm->addRow(tr("Counterbore depth"), m_counterboreDepth);
    textForm->addRow(tr("Counterbore color"), m_counterboreColor);
    layout->addWidget(textGroup);

    auto* rulesGroup = new QGroupBox(tr("Hole Classes From STEP Face Color"), this);
    auto* rulesLayout = new QVBoxLayout(rulesGroup);
    m_rules = new QTableWidget(0, ColumnCount, rulesGroup);
    m_rules->setHorizontalHeaderLabels(
        { tr("Type"), tr("Color"), tr("Diameter prefix"), tr("Diameter suffix"), tr("Position tolerance") });
    QHeaderView* header = m_rules->horizontalHeader();
    // The two text columns share the spare width. The tolerance column's mode holds until
    // fitToleranceColumn replaces it with a fixed width.
    header->setSectionResizeMode(TypeColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColorColumn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(PrefixColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(SuffixColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(ToleranceColumn, QHeaderView::ResizeToContents);
    m_rules->verticalHeader()->setVisible(false);
    m_rules->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_rules->setMinimumHeight(170);
    m_rules->setSelectionMode(QAbstractItemView::NoSelection);
    // The type cells are the table's only items, and this keeps them read-only. The other columns
    // hold widgets, which take input regardless of the edit triggers.
    m_rules->setEditTriggers(QAbstractItemView::NoEditTriggers);
    rulesLayout->addWidget(m_rules);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    auto* reset = new QPushButton(tr("Reset Defaults"), rulesGroup);
    resetRow->addWidget(reset);
    rulesLayout->addLayout(resetRow);
    layout->addWidget(rulesGroup);
    // The rows must exist before the column is fitted, because the fit measures the spin boxes in
    // them.
    populateRuleTable(velto::loadHoleColorRules());
    fitToleranceColumn();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The standard buttons would speak English under a Japanese interface.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    layout->addWidget(buttons);
    // accept is the override below, so a failed save can keep the dialog open. Cancel goes
    // straight to QDialog::reject and saves nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &HoleDimensioningSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &HoleDimensioningSettingsDialog::resetDefaults);
}

// Sizing the column to its contents gives it the spin box's width, but the
// view places a cell's widget inside the item's text margins, so under a
// header narrower than the value (the Japanese one) "0.0200 mm" was cut. The
// column gets the polished spin box's width plus those margins; the values
// never need more, as the range is fixed.
void HoleDimensioningSettingsDialog::fitToleranceColumn()
{
    // Polishing applies the style and font first; a size hint taken earlier could be too small for
    // what is finally drawn.
    m_rules->ensurePolished();
    int editorWidth = 0;
    for (int row = 0; row < m_rules->rowCount(); ++row) {
        if (QWidget* editor = m_rules->cellWidget(row, ToleranceColumn)) {
            editor->ensurePolished();
            editorWidth = std::max(editorWidth, editor->sizeHint().width());
        }
    }
    // The mode becomes Fixed first, since a section that resizes to its contents would not keep a
    // width set by hand. The wider of header and editor wins: a header hint of 90 against a spin
    // box of 110 with margins of 6 gives 116. With no rows, the margins alone stand against the
    // header.
    QHeaderView* header = m_rules->horizontalHeader();
    header->setSectionResizeMode(ToleranceColumn, QHeaderView::Fixed);
    header->resizeSection(ToleranceColumn,
        std::max(header->sectionSizeHint(ToleranceColumn),
            editorWidth + velto::dialogs::cellWidgetMargins(*m_rules).width()));
}

void HoleDimensioningSettingsDialog::populateRuleTable(const std::vector<velto::HoleColorRule>& rules)
{
    // Dropping the rows also deletes their items and cell widgets, so pointers to them must not be
    // kept across this call.
    m_rules->setRowCount(0);
    for (const velto::HoleColorRule& rule : rules) {
        const int row = m_rules->rowCount();
        m_rules->insertRow(row);

        auto* type = new QTableWidgetItem(shownRuleLabel(rule.label));
        // The cell shows the translated label, while this role keeps the stored one for
        // collectRules. The key and the class have no column of their own and travel in the two
        // roles below; the three role numbers must stay distinct.
        type->setData(kStoredLabelRole, rule.label);
        type->setData(Qt::UserRole, rule.key);
        type->setData(Qt::UserRole + 1, static_cast<int>(rule.holeClass));
        m_rules->setItem(row, TypeColumn, type);

        auto* color = new QPushButton(m_rules);
        color->setMinimumHeight(kFieldHeight);
        styleColorButton(color, QColor(velto::holeColorText(rule.color)));
        // Capturing the raw pointer holds because the button is also the sender: when its row is
        // removed, the connection goes with it.
        connect(color, &QPushButton::clicked, this, [this, color] { chooseHoleColor(color); });
        m_rules->setCellWidget(row, ColorColumn, color);

        m_rules->setCellWidget(row, PrefixColumn, makeField(rule.diameterPrefix, tr("e.g. M"), m_rules));
        m_rules->setCellWidget(row, SuffixColumn, makeField(rule.diameterSuffix, tr("e.g. H7"), m_rules));

        auto* tolerance = new QDoubleSpinBox(m_rules);
        tolerance->setMinimumHeight(kFieldHeight);
        // Range and decimals come before setValue, which clamps and rounds to them. With the spin
        // box's usual two decimals, 0.0125 could not be held.
        tolerance->setRange(0.0, 10.0);
        tolerance->setDecimals(4);
        tolerance->setSingleStep(0.01);
        tolerance->setSuffix(QStringLiteral(" mm"));
        // Qt shows this text in place of the number at the minimum, so 0 reads as "None". A
        // disabled tolerance is loaded as 0, and collectRules turns 0 back into disabled.
        tolerance->setSpecialValueText(tr("None"));
        tolerance->setValue(rule.positionToleranceEnabled ? rule.positionTolerance : 0.0);
        m_rules->setCellWidget(row, ToleranceColumn, tolerance);

        m_rules->setRowHeight(row, kRowHeight);
    }
}

// Rebuilds the rules from the widgets, one per row and in row order. Each starts from the default
// rule at the same position, or from an empty rule beyond the defaults, and the cells then
// overwrite it. A field for which the table has no cell thus keeps its starting value.
std::vector<velto::HoleColorRule> HoleDimensioningSettingsDialog::collectRules() const
{
    const std::vector<velto::HoleColorRule> templates = velto::defaultHoleColorRules();
    std::vector<velto::HoleColorRule> rules;
    for (int row = 0; row < m_rules->rowCount(); ++row) {
        velto::HoleColorRule rule = row < static_cast<int>(templates.size()) ? templates[static_cast<std::size_t>(row)]
                                                                             : velto::HoleColorRule {};
        if (const QTableWidgetItem* type = m_rules->item(row, TypeColumn)) {
            rule.key = type->data(Qt::UserRole).toString();
            rule.holeClass = static_cast<velto::HoleClass>(type->data(Qt::UserRole + 1).toInt());
            rule.label = type->data(kStoredLabelRole).toString();
        }
        if (const auto* color = qobject_cast<const QPushButton*>(m_rules->cellWidget(row, ColorColumn))) {
            velto::RgbColor parsed;
            // Parsed into a separate variable, so that text that cannot be read leaves the
            // starting colour in place.
            if (velto::parseHoleColorText(color->property(kHoleColorProperty).toString(), parsed))
                rule.color = parsed;
        }
        if (const auto* prefix = qobject_cast<const QLineEdit*>(m_rules->cellWidget(row, PrefixColumn)))
            rule.diameterPrefix = prefix->text();
        if (const auto* suffix = qobject_cast<const QLineEdit*>(m_rules->cellWidget(row, SuffixColumn)))
            rule.diameterSuffix = suffix->text();
        if (const auto* tolerance = qobject_cast<const QDoubleSpinBox*>(m_rules->cellWidget(row, ToleranceColumn))) {
            rule.positionTolerance = tolerance->value();
            // There is no separate check box: 0.02 is stored as enabled, 0 as disabled.
            rule.positionToleranceEnabled = tolerance->value() > 0.0;
        }
        rules.push_back(rule);
    }
    return rules;
}

// Opens the picker on the button's present colour. A cancelled picker returns an invalid colour,
// and the button then stays as it is. The choice reaches the store through collectRules on OK.
void HoleDimensioningSettingsDialog::chooseHoleColor(QPushButton* button)
{
    const QColor initial(button->property(kHoleColorProperty).toString());
    const QColor chosen = QColorDialog::getColor(initial, this, tr("Choose hole color"));
    if (chosen.isValid())
        styleColorButton(button, chosen);
}

// Puts the default words and rules into the widgets and leaves the position style as chosen. The
// rule rows are rebuilt, which discards the edits made in them; the tolerance column keeps its
// fixed width, as the new spin boxes have the same range and format.
void HoleDimensioningSettingsDialog::resetDefaults()
{
    const velto::CounterboreSettings defaults = velto::defaultCounterboreSettings();
    m_depthSymbol->setText(velto::defaultHoleDepthSymbol());
    m_counterboreName->setText(defaults.name);
    m_counterboreDepth->setText(defaults.depthSymbol);
    m_counterboreColor->setChecked(false);
    populateRuleTable(velto::defaultHoleColorRules());
}

void HoleDimensioningSettingsDialog::accept()
{
    // Only id 1 counts as progressive; with no button checked, checkedId returns -1 and point
    // distance is stored.
    const bool progressive = m_positionStyle->checkedId() == 1;
    QSettings().setValue(kPositionStyleKey,
        velto::holePositionStyleName(
            progressive ? velto::HolePositionStyle::Progressive : velto::HolePositionStyle::PointDistance));

    const QString defaultDepth = velto::defaultHoleDepthSymbol();
    bool saved = velto::saveHoleDepthSymbol(wordOrDefault(m_depthSymbol, defaultDepth));

    const velto::CounterboreSettings defaults = velto::defaultCounterboreSettings();
    velto::CounterboreSettings counterbore;
    counterbore.name = wordOrDefault(m_counterboreName, defaults.name);
    counterbore.depthSymbol = wordOrDefault(m_counterboreDepth, defaults.depthSymbol);
    counterbore.colorRecognitionEnabled = m_counterboreColor->isChecked();
    // The save call stands before "&& saved" on purpose. The other way round, an earlier failure
    // would short-circuit the expression and skip this save and the next.
    saved = velto::saveCounterboreSettings(counterbore) && saved;
    saved = velto::saveHoleColorRules(collectRules()) && saved;
    // The opener confirms an accepted dialog as stored; a store that could
    // not be written must not read as success.
    if (!saved) {
        QMessageBox::warning(this, tr("Settings not saved"),
            tr("The hole dimensioning settings could not be written to the settings store."));
        // Returning without QDialog::accept keeps the dialog open with its fields intact, so the
        // user can press OK again.
        return;
    }
    QDialog::accept();
}
