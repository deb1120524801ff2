/*
 * Turns the dimension lists taken from a report into a summary line and a table of links that
 * folds away. Setting a report, clearing and folding all end in rebuild, which joins the lists
 * into m_rows, rewrites the texts, shows or hides the panel and then emits layoutChanged. The
 * links carry a row's index rather than its id, so the table and m_rows have to be renewed
 * together. The owner asks heightForWidth for the size to give the panel, and resizeEvent then
 * fits the scrolling list to the width received.
 */
#include "sheet/view/OmittedDimensionsPanel.h"

#include "drawing/DrawingReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace velto {
namespace {

constexpr int kPadding = 8;
constexpr int kSpacing = 6;
// The list scrolls beyond this height, so that it never hides the sheet.
constexpr int kListMaxHeight = 180;
// Followed by an index into m_rows: the fifth row links to "dimension:4".
const QString kLinkPrefix = QStringLiteral("dimension:");

QString reasonOf(const OmittedDimension& dimension)
{
    return dimension.reason.isEmpty() ? QStringLiteral("-") : omittedReasonText(dimension.reason);
}

// A text as one line of a rich-text cell: its line breaks become spaces.
QString cell(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Escaping makes a text such as "<5" appear as written instead of being read as a tag. A blank
    // text becomes a dash.
    return line.trimmed().isEmpty() ? QStringLiteral("-") : line.toHtmlEscaped();
}

} // namespace

OmittedDimensionsPanel::OmittedDimensionsPanel(QWidget* parent)
    : QFrame(parent)
{
    // The style sheet's # selector matches this name, which keeps the background and border off
    // the child widgets.
    setObjectName(QStringLiteral("omittedDimensionsPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#omittedDimensionsPanel { background: #fff8e8; border: 1px solid #e0a526;"
                                 " border-radius: 6px; }"
                                 " QLabel { color: #4a3000; background: transparent; }"));
    // Without a cursor of its own the panel would show the one its parent set for the current
    // sheet tool.
    setCursor(Qt::ArrowCursor);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    auto* row = new QHBoxLayout;
    row->setSpacing(kSpacing);
    m_summary = new QLabel(this);
    m_summary->setWordWrap(true);
    QFont bold = m_summary->font();
    bold.setBold(true);
    m_summary->setFont(bold);
    m_toggle = new QPushButton(this);
    m_toggle->setCursor(Qt::PointingHandCursor);
    // A click on the button leaves the keyboard focus where it was.
    m_toggle->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_summary, 1);
    row->addWidget(m_toggle, 0, Qt::AlignTop);
    column->addLayout(row);

    // Created without a parent because setWidget below hands its ownership to the scroll area.
    m_list = new QLabel;
    m_list->setWordWrap(true);
    m_list->setTextFormat(Qt::RichText);
    m_list->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
    m_list->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_list);
    // The label follows the viewport's width, so its rows wrap there; that is why the horizontal
    // scroll bar can stay off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    column->addWidget(m_scroll);

    connect(m_toggle, &QPushButton::clicked, this, [this] { setListShown(!m_listShown); });
    connect(m_list, &QLabel::linkActivated, this, [this](const QString& link) {
        if (!link.startsWith(kLinkPrefix))
            return;
        // A link whose rest is no number, or whose index lies outside the current rows, is
        // ignored.
        bool ok = false;
        const int index = link.mid(kLinkPrefix.size()).toInt(&ok);
        if (ok && index >= 0 && index < m_rows.size())
            Q_EMIT dimensionActivated(m_rows[index].id);
    });
    hide();
}

void OmittedDimensionsPanel::setReport(const DrawingReport& report)
{
    m_omitted = omittedDimensions(report);
    m_unreadable = unreadableDimensions(report);
    m_crossed = crossedDimensions(report);
    // The omitted dimensions are added because the projected count covers those drawn: 18
    // projected and 2 omitted read as "2 of 20". Unreadable and crossed ones are drawn, so they
    // are not added again.
    m_total = report.success ? report.projectedDimensions.projectedCount + int(m_omitted.size()) : 0;
    rebuild();
}

void OmittedDimensionsPanel::clear()
{
    m_omitted.clear();
    m_unreadable.clear();
    m_crossed.clear();
    m_total = 0;
    rebuild();
}

// The choice outlives reports: neither setReport nor clear touches it.
void OmittedDimensionsPanel::setListShown(bool shown)
{
    m_listShown = shown;
    rebuild();
}

QString OmittedDimensionsPanel::summaryText() const
{
    return m_summary->text();
}

QString OmittedDimensionsPanel::listText() const
{
    // Built from m_rows, so it is the same whether the list is folded or not. simplified() turns
    // tabs and line breaks in the value into spaces, which keeps them from looking like column or
    // row separators.
    QStringList lines;
    for (const OmittedDimension& dimension : m_rows)
        lines
            << QStringLiteral("%1\t%2\t%3").arg(dimension.text.simplified(), dimension.id.left(8), reasonOf(dimension));
    return lines.join(QLatin1Char('\n'));
}

int OmittedDimensionsPanel::listHeight(int width) const
{
    const int inner = std::max(1, width - 2 * kPadding);
    const int whole = m_list->heightForWidth(inner);
    if (whole <= kListMaxHeight)
        return whole;
    // Taller than the room it gets: it scrolls, beside its scroll bar.
    return kListMaxHeight;
}

// Repeats by hand the arithmetic of the layout made in the constructor, so the two have to change
// together. At width 400 with an 80 x 24 button, the summary gets 400 - 16 - 6 - 80 = 298. If it
// needs 34 there, the height is 16 + 34 = 50, and an open list of 100 makes it 156.
int OmittedDimensionsPanel::heightForWidth(int width) const
{
    const int inner = std::max(1, width - 2 * kPadding);
    const int summaryWidth = std::max(1, inner - kSpacing - m_toggle->sizeHint().width());
    int height = 2 * kPadding + std::max(m_summary->heightForWidth(summaryWidth), m_toggle->sizeHint().height());
    if (m_listShown && !m_rows.isEmpty())
        height += kSpacing + listHeight(width);
    return height;
}

// width() already returns the new width here, so a size given by the owner's setGeometry is taken
// into account.
void OmittedDimensionsPanel::resizeEvent(QResizeEvent* event)
{
    // The list takes the height its wrapped rows need at this width, so
    // that it scrolls only when it is longer than the room it may take.
    m_scroll->setFixedHeight(listHeight(width()));
    QFrame::resizeEvent(event);
}

void OmittedDimensionsPanel::rebuild()
{
    m_rows = m_omitted + m_unreadable + m_crossed;
    // With no rows the panel hides but still emits layoutChanged, so the owner learns that its
    // space is free.
    if (m_rows.isEmpty()) {
        m_list->clear();
        hide();
        Q_EMIT layoutChanged();
        return;
    }
    QStringList summary;
    // Each kind that has entries adds a line of its own, so the summary holds one to three lines.
    if (!m_omitted.isEmpty())
        summary << tr("Not on this sheet: %1 of %2 dimensions").arg(m_omitted.size()).arg(m_total);
    if (!m_unreadable.isEmpty())
        summary << tr("Past the frame or on another value: %1 of %2 dimensions").arg(m_unreadable.size()).arg(m_total);
    if (!m_crossed.isEmpty())
        summary << tr("Crossed by a line: %1 of %2 dimensions").arg(m_crossed.size()).arg(m_total);
    m_summary->setText(summary.join(QLatin1Char('\n')));
    m_toggle->setText(m_listShown ? tr("Hide list") : tr("Show list"));
    const QString why = m_unreadable.isEmpty() && m_crossed.isEmpty()
        ? tr("Why it is not on the sheet")
        : tr("Why it is not on the sheet or cannot be read");
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>"
                                  "<th align=\"left\">%1</th><th align=\"left\">%2</th><th align=\"left\">%3</th></tr>")
                       .arg(tr("Dimension").toHtmlEscaped(), tr("ID").toHtmlEscaped(), why.toHtmlEscaped());
    for (int i = 0; i < m_rows.size(); ++i) {
        const OmittedDimension& dimension = m_rows[i];
        // One arg() call fills all five places in a single pass, so a "%1" inside a dimension's
        // text stays as it is. The cell shows eight characters of the id, while the link's index
        // leads to the full one.
        html += QStringLiteral("<tr><td>%1</td><td><a href=\"%2%3\">%4</a></td><td>%5</td></tr>")
                    .arg(cell(dimension.text), kLinkPrefix, QString::number(i), cell(dimension.id.left(8)),
                        cell(reasonOf(dimension)));
    }
    html += QStringLiteral("</table>");
    m_list->setText(html);
    m_list->setToolTip(tr("Click an ID to select that dimension"));
    // Set here too, because new rows at an unchanged width need not cause a resize event.
    m_scroll->setFixedHeight(listHeight(width()));
    m_scroll->setVisible(m_listShown);
    // Has to precede the signal: the owner's placement skips a hidden panel.
    show();
    Q_EMIT layoutChanged();
}

} // namespace velto
