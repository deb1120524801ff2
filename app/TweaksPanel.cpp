/*
 * Builds a small pop-up whose buttons write the density and accent straight to the theme manager,
 * and which reads them back from there to mark the current choice. The panel keeps no copy of
 * either value, so the manager stays the single source. The constructor creates the controls once;
 * each call to popupAt refreshes the marks before the panel is placed and shown. A click travels
 * from a button to the manager through a lambda, while marking goes the other way and triggers no
 * such write.
 */
#include "app/TweaksPanel.h"

#include "app/theme/ThemeManager.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixels kept free between the panel and the right and bottom edges of the screen's available
// area.
constexpr int kScreenMargin = 8;

// The text arrives already translated and is upper-cased here, so translations are written in
// normal case. The parent owns the label.
QLabel* sectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text.toUpper(), parent);
    label->setStyleSheet(QStringLiteral("QLabel { font-size: 11px; color: #8a92a0; letter-spacing: 0.5px; }"));
    return label;
}

} // namespace

QList<QColor> TweaksPanel::accentPresets()
{
    return { QColor(47, 111, 237), QColor(58, 160, 122), QColor(210, 105, 30), QColor(122, 90, 224) };
}

// Qt::Popup makes this a top-level window even with a parent, so move() takes global coordinates
// and a click outside closes it.
TweaksPanel::TweaksPanel(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TweaksPanel"));
    setAttribute(Qt::WA_StyledBackground);
    // The object-name selector confines the border and background to the panel; bare declarations
    // would cascade to every child widget.
    setStyleSheet(
        QStringLiteral("#TweaksPanel { background: white; border: 1px solid #d2d7df; border-radius: 12px; }"));
    setFixedWidth(248);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 13, 14, 14);
    layout->setSpacing(13);

    auto* title = new QLabel(tr("Appearance"), this);
    title->setStyleSheet(QStringLiteral("QLabel { font-weight: 600; font-size: 13px; color: #1e2530; }"));
    layout->addWidget(title);

    layout->addWidget(sectionLabel(tr("Toolbar density"), this));
    auto* densityBox = new QWidget(this);
    densityBox->setObjectName(QStringLiteral("DensityControl"));
    densityBox->setAttribute(Qt::WA_StyledBackground);
    densityBox->setStyleSheet(
        QStringLiteral("#DensityControl { background: #f3f5f8; border: 1px solid #e0e4ea; border-radius: 8px; }"));
    auto* densityLayout = new QHBoxLayout(densityBox);
    densityLayout->setContentsMargins(2, 2, 2, 2);
    densityLayout->setSpacing(2);
    const QString accentName = velto::theme::Manager::instance().accent().name();
    const QString densityStyle
        = QStringLiteral("QToolButton { border: none; background: transparent; font-size: 12px; padding: 6px;"
                         " border-radius: 6px; color: #49515f; }"
                         "QToolButton:checked { background: white; color: %1; font-weight: 600;"
                         " border: 1px solid #e0e4ea; }")
              .arg(accentName);
    auto* densityGroup = new QButtonGroup(this);
    // The outer lambda may capture by reference because it runs only inside the constructor. The
    // click handler outlives it and therefore copies the density.
    const auto makeDensityButton = [&](const QString& text, int density) {
        auto* button = new QToolButton(densityBox);
        button->setText(text);
        button->setCheckable(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        button->setStyleSheet(densityStyle);
        densityGroup->addButton(button);
        densityLayout->addWidget(button, 1);
        // Connected to clicked, which setChecked does not emit, so refreshMarks can mark a button
        // without writing to the manager again.
        connect(
            button, &QToolButton::clicked, this, [density] { velto::theme::Manager::instance().setDensity(density); });
        return button;
    };
    m_comfortable = makeDensityButton(tr("Comfortable"), velto::theme::kComfortable);
    m_compact = makeDensityButton(tr("Compact"), velto::theme::kCompact);
    layout->addWidget(densityBox);

    layout->addWidget(sectionLabel(tr("Accent"), this));
    auto* swatchRow = new QHBoxLayout;
    swatchRow->setContentsMargins(0, 0, 0, 0);
    swatchRow->setSpacing(8);
    auto* swatchGroup = new QButtonGroup(this);
    for (const QColor& colour : accentPresets()) {
        auto* swatch = new QPushButton(this);
        swatch->setCheckable(true);
        swatch->setFixedSize(26, 26);
        swatch->setCursor(Qt::PointingHandCursor);
        // refreshMarks later identifies the swatch by this property. QColor(47, 111, 237), for
        // instance, is stored as "#2f6fed", the same form in which the current accent is compared.
        swatch->setProperty("accent", colour.name());
        swatch->setToolTip(colour.name());
        swatchGroup->addButton(swatch);
        connect(swatch, &QPushButton::clicked, this, [colour] { velto::theme::Manager::instance().setAccent(colour); });
        swatchRow->addWidget(swatch);
        m_swatches.append(swatch);
    }
    // The stretch takes up the rest of the row, so the swatches stay together at the left.
    swatchRow->addStretch();
    layout->addLayout(swatchRow);
    refreshMarks();
}

void TweaksPanel::refreshMarks()
{
    const velto::theme::Manager& theme = velto::theme::Manager::instance();
    // The exclusive group ignores unchecking its checked button, but checking the other one
    // releases it. Switching from comfortable to compact thus works: the first call changes
    // nothing, the second moves the mark.
    if (m_comfortable && m_compact) {
        m_comfortable->setChecked(theme.density() == velto::theme::kComfortable);
        m_compact->setChecked(theme.density() == velto::theme::kCompact);
    }
    const QString current = theme.accent().name();
    for (QPushButton* swatch : m_swatches) {
        const QString own = swatch->property("accent").toString();
        const bool isCurrent = own.compare(current, Qt::CaseInsensitive) == 0;
        // Exclusive groups refuse to uncheck their last checked button.
        swatch->setAutoExclusive(false);
        // Exclusivity is lifted because an accent outside the presets must leave no swatch
        // checked. It is restored straight after, so that clicks keep at most one checked.
        swatch->group()->setExclusive(false);
        swatch->setChecked(isCurrent);
        swatch->group()->setExclusive(true);
        // A radius of 13 px on a 26 px button gives a circle. The border is 2 px wide even when
        // transparent, so marking a swatch does not alter its geometry.
        swatch->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-radius: 13px;"
                                             " border: 2px solid %2; min-width: 0px; padding: 0px; }")
                                  .arg(own, isCurrent ? QStringLiteral("#1e2530") : QStringLiteral("transparent")));
    }
}

void TweaksPanel::popupAt(const QPoint& globalPos)
{
    refreshMarks();
    // The style sheet's borders count in the natural size.
    ensurePolished();
    // Must come before the clamping below, which relies on the final width() and height().
    adjustSize();
    QPoint pos = globalPos;
    // Without a screen at the point, the position is used unchanged.
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect available = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1. On an area 1920 px wide starting at
        // 0, a 248 px panel asked for at x = 1800 moves to 1919 + 1 - 8 - 248 = 1664 and ends 8 px
        // before the edge.
        pos.setX(qMin(pos.x(), available.right() + 1 - kScreenMargin - width()));
        pos.setY(qMin(pos.y(), available.bottom() + 1 - kScreenMargin - height()));
    }
    move(pos);
    show();
}
