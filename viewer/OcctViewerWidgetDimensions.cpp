// The dimension records in the view: the session keeps and edits them; the
// widget hands each to the presenter or the overlay and shows those the view
// focus, the hole-dimension switch and hidden parts leave in the view.
#include "viewer/OcctViewerWidget.h"

#include "presentation/DimensionPresenter.h"
#include "presentation/OverlayDrawers.h"
#include "presentation/QtOverlayRenderer.h"

#include <QHash>

namespace {

// Records made for holes: by the hole dimensioning command ("holes/..."
// intents) or by a plan for a recognised hole group.
bool isHoleDimension(const velto::DimensionRecord& record)
{
    if (record.intentKey.startsWith(QLatin1String("holes/")))
        return true;
    const QString feature = record.featureId.mid(record.featureId.lastIndexOf(QLatin1Char('/')) + 1);
    return feature.startsWith(QLatin1String("hole-group-"));
}

} // namespace

bool OcctViewerWidget::setDimensionRecords(
    std::vector<velto::DimensionRecord>&& records, const velto::DimensionStyle& style, QString* error)
{
    return m_session->setDimensionRecords(std::move(records), style, error);
}

void OcctViewerWidget::clearDimensions()
{
    m_session->clearDimensions();
}

bool OcctViewerWidget::setGlobalStyle(const velto::DimensionStyle& style, bool applyToRecords)
{
    return m_session->setGlobalStyle(style, applyToRecords);
}

bool OcctViewerWidget::setDecimalPrecision(int precision)
{
    return m_session->setDecimalPrecision(precision);
}

bool OcctViewerWidget::updateDimension(const velto::DimensionRecord& record)
{
    return m_session->updateDimension(record);
}

bool OcctViewerWidget::presentDimensions(QString* error)
{
    // Headless, records are drawn only into rendered images; without a
    // view there is nothing to draw them on.
    if (headless || !dimensionPresenter)
        return true;
    dimensionPresenter->removeAll();
    // One record that cannot be shown must not hide every later one: each
    // valid record is tried and the first failure is reported. Dangling and
    // invalid records are never shown.
    QString first;
    std::vector<velto::DimensionRecord> overlayRecords;
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        if (record.state != velto::DimensionState::Valid)
            continue;
        if (drawnByOverlay(record)) {
            overlayRecords.push_back(record);
            continue;
        }
        QString message;
        if (!dimensionPresenter->display(record, message) && first.isEmpty())
            first = message.isEmpty() ? QWidget::tr("Dimension %1 could not be shown").arg(record.id) : message;
    }
    if (overlayRenderer)
        overlayRenderer->setDimensions(std::move(overlayRecords));
    // The presentations are new objects the context never selected: what is
    // selected (a value edited from its menu, its row still selected in the
    // list) is drawn selected again.
    if (!selectedGroupId.isEmpty())
        dimensionPresenter->selectProgressiveGroup(selectedGroupId, true);
    else if (!selectedDimensionIds.empty())
        dimensionPresenter->setSelectedDimensions(selectedDimensionIds, true);
    scheduleValueSeparation();
    if (m_session->viewFocus() || !holeDimensionsShown || !hiddenParts.empty())
        filterByViewFocus();
    else
        redrawView();
    if (!surfaceRoughnessRecords().empty())
        presentRoughness(nullptr);
    if (error)
        *error = first;
    return first.isEmpty();
}

bool OcctViewerWidget::presentMeasurement(const velto::DimensionRecord& record, QString& error)
{
    if (headless)
        return true;
    // A record is shown by the overlay or by the presenter, never both.
    if (overlayRenderer && velto::isOverlayDrawable(record)) {
        overlayRenderer->upsertDimension(record);
        if ((!holeDimensionsShown && isHoleDimension(record)) || hiddenWithParts(record))
            filterByViewFocus();
        return true;
    }
    if (!dimensionPresenter)
        return true;
    if (drawnByOverlay(record)) {
        overlayRenderer->upsertDimension(record);
        return true;
    }
    QString message;
    if (!dimensionPresenter->display(record, message)) {
        error = message;
        return false;
    }
    if ((!holeDimensionsShown && isHoleDimension(record)) || hiddenWithParts(record))
        filterByViewFocus();
    scheduleValueSeparation();
    if (!context.IsNull())
        context->UpdateCurrentViewer();
    return true;
}

void OcctViewerWidget::dimensionsCleared()
{
    if (dimensionPresenter)
        dimensionPresenter->removeAll();
    if (overlayRenderer)
        overlayRenderer->clearDimensions();
    snapVertexId.clear();
    removeSnapMarker();
}

bool OcctViewerWidget::isDimensionDrawn(const velto::DimensionRecord& record) const
{
    if (!dimensionsShown || !record.visible || record.state != velto::DimensionState::Valid)
        return false;
    if (!holeDimensionsShown && isHoleDimension(record))
        return false;
    if (hiddenWithParts(record))
        return false;
    return !m_session->viewFocus() || view.IsNull() || !m_session->hiddenByFocus(record, focusedViewId());
}

void OcctViewerWidget::setHoleDimensionsVisible(bool visible)
{
    if (holeDimensionsShown == visible)
        return;
    holeDimensionsShown = visible;
    filterByViewFocus();
}

void OcctViewerWidget::setDimensionsVisible(bool visible)
{
    dimensionsShown = visible;
    if (dimensionPresenter)
        dimensionPresenter->setVisible(visible);
    // The overlay draws most records: "Show Dimensions" off must reach it too.
    if (overlayRenderer)
        overlayRenderer->setDimensionsVisible(visible);
    if (visible)
        scheduleValueSeparation();
    redrawView();
}

QString OcctViewerWidget::focusedViewId() const
{
    if (view.IsNull())
        return {};
    return m_session->focusedViewId(viewDirection());
}

void OcctViewerWidget::filterByViewFocus()
{
    if (!dimensionPresenter)
        return;
    applyDimensionVisibility();
    redrawView();
}

void OcctViewerWidget::applyDimensionVisibility()
{
    if (!dimensionPresenter)
        return;
    const QString focusedId = focusedViewId();
    // Set in one batch each: a thousand records set one by one cost a
    // redraw, or a copy of every overlay record, apiece.
    QHash<QString, bool> presented;
    QHash<QString, bool> overlaid;
    for (const velto::DimensionRecord& record : dimensionRecords()) {
        const bool shown = record.visible && !m_session->hiddenByFocus(record, focusedId)
            && (holeDimensionsShown || !isHoleDimension(record)) && !hiddenWithParts(record);
        (drawnByOverlay(record) ? overlaid : presented).insert(record.id, shown);
    }
    if (overlayRenderer && !overlaid.isEmpty())
        overlayRenderer->setDimensionsVisibility(overlaid);
    if (!presented.isEmpty())
        dimensionPresenter->setDimensionsVisibility(presented);
    // What is hidden no longer stands in another value's way.
    scheduleValueSeparation();
}
