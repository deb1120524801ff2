// The one-click dimensioning of the whole model: a fixed list of console
// lines sent one after the other behind a small progress card, and at the
// end a summary of what they made and left out, in the window's own words.
#include "app/MainWindow.h"

#include "app/AutoDimensionSummary.h"
#include "app/PartNames.h"
#include "app/ToastWidget.h"
#include "console/CommandInterpreter.h"
#include "session/ModelSession.h"
#include "viewer/OcctViewerWidget.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QVBoxLayout>

#include <array>

namespace {

constexpr int kAutoDimensionToastMs = 2200;

struct SequenceStep {
    const char* label;
    // Empty: the hole line, whose style is read when the run starts.
    const char* line;
    AutoDimensionStep::Kind kind;
};

// The arrangement comes last so that it places every record the steps before
// it made.
constexpr std::array<SequenceStep, 5> kSteps { {
    { QT_TRANSLATE_NOOP("MainWindow", "Dimensioning holes..."), "", AutoDimensionStep::Kind::Holes },
    { QT_TRANSLATE_NOOP("MainWindow", "Placing parts..."), "dimension assembly auto",
        AutoDimensionStep::Kind::Assembly },
    { QT_TRANSLATE_NOOP("MainWindow", "Dimensioning profile..."), "profile dimension",
        AutoDimensionStep::Kind::Profile },
    { QT_TRANSLATE_NOOP("MainWindow", "Dimensioning chamfers/fillets..."), "blends dimension",
        AutoDimensionStep::Kind::Blends },
    { QT_TRANSLATE_NOOP("MainWindow", "Arranging dimensions..."), "dimension auto-arrange all",
        AutoDimensionStep::Kind::Arrangement },
} };

QSet<QString> recordIds(const OcctViewerWidget& viewer)
{
    QSet<QString> ids;
    for (const velto::DimensionRecord& record : viewer.dimensionRecords())
        ids.insert(record.id);
    return ids;
}

} // namespace

void MainWindow::showAutoDimensionProgress()
{
    if (autoDimensionCard)
        return;
    autoDimensionCard = new QFrame(this);
    autoDimensionCard->setObjectName(QStringLiteral("autoDimCard"));
    autoDimensionCard->setAttribute(Qt::WA_StyledBackground, true);
    autoDimensionCard->setStyleSheet(QStringLiteral(
        "#autoDimCard { background: #1d2430; border: 1px solid rgba(255,255,255,45); border-radius: 12px; }"
        "#autoDimTitle { color: #eef2f8; font-size: 15px; font-weight: 600; }"
        "#autoDimStep { color: #c7d0dc; font-size: 12.5px; }"));
    auto* layout = new QVBoxLayout(autoDimensionCard);
    layout->setContentsMargins(26, 22, 26, 22);
    layout->setSpacing(12);

    auto* title = new QLabel(tr("Auto Dimension"), autoDimensionCard);
    title->setObjectName(QStringLiteral("autoDimTitle"));
    autoDimensionStepLabel = new QLabel(autoDimensionCard);
    autoDimensionStepLabel->setObjectName(QStringLiteral("autoDimStep"));
    autoDimensionStepLabel->setWordWrap(true);
    autoDimensionProgress = new QProgressBar(autoDimensionCard);
    autoDimensionProgress->setTextVisible(false);
    autoDimensionProgress->setFixedWidth(280);

    layout->addWidget(title);
    layout->addWidget(autoDimensionStepLabel);
    layout->addWidget(autoDimensionProgress);
    autoDimensionCard->hide();
}

void MainWindow::runAutoDimension()
{
    if (autoDimensionRunning)
        return;
    // The import ends on this thread, between two steps, and replaces the
    // model: the first steps' dimensions would be lost with the old model and
    // the last ones land on the new model alone.
    if (isImportRunning()) {
        toast->showMessage(tr("Auto Dimension waits until the model has loaded"), kAutoDimensionToastMs);
        return;
    }
    autoDimensionRunning = true;
    showAutoDimensionProgress();

    const QString holeLine = holeDimensionLine();
    const int stepCount = static_cast<int>(kSteps.size());
    autoDimensionProgress->setRange(0, stepCount);
    autoDimensionProgress->setValue(0);
    autoDimensionStepLabel->setText(tr(kSteps.front().label));
    autoDimensionCard->adjustSize();
    QRect card = autoDimensionCard->geometry();
    card.moveCenter(rect().center());
    autoDimensionCard->setGeometry(card);
    autoDimensionCard->show();
    autoDimensionCard->raise();

    QSet<QString> parts;
    for (const velto::PartIndex& part : viewer->model().parts)
        parts.insert(part.id);
    std::vector<AutoDimensionStep> done;
    bool stopped = false;
    const std::uint64_t loadsAtStart = modelLoads;
    for (int i = 0; i < stepCount; ++i) {
        const SequenceStep& step = kSteps[static_cast<std::size_t>(i)];
        autoDimensionStepLabel->setText(tr(step.label));
        autoDimensionProgress->setValue(i);
        // The card repaints; clicks and keys wait, and so do MCP tool calls
        // (the running flag holds them).
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The in-app assistant's tools are not held: one that opened another
        // file meanwhile would get the rest of the steps on its model.
        if (modelLoads != loadsAtStart || isImportRunning()) {
            stopped = true;
            break;
        }
        const QString line = *step.line ? QString::fromLatin1(step.line) : holeLine;
        const QSet<QString> before = recordIds(*viewer);
        AutoDimensionStep outcome;
        outcome.kind = step.kind;
        // A view not yet made answers by itself, without the interpreter,
        // whose remarks are then the last line's.
        const bool interpreted = viewer->isInitialized();
        outcome.reply = viewer->runCommand(line);
        outcome.failed = viewer->lastCommandFailed();
        if (interpreted)
            outcome.notes = viewer->session().interpreter().lastNotes();
        QSet<QString> on;
        for (const velto::DimensionRecord& record : viewer->dimensionRecords()) {
            if (before.contains(record.id))
                continue;
            ++outcome.made;
            const QString part = AutoDimensionSummary::partOf(record, parts);
            if (!part.isEmpty())
                on.insert(part);
        }
        outcome.parts = static_cast<int>(on.size());
        done.push_back(std::move(outcome));
    }

    autoDimensionProgress->setValue(stepCount);
    autoDimensionCard->hide();
    // The automatic drawing scale fits the sheet with its dimensions: worked
    // out again with those just made, the view shows them at the sizes the
    // project shows them at when it is opened again.
    if (!(annotationScale > 0.0))
        viewer->setAnnotationScale(0.0);
    const QHash<QString, QString> names = partDisplayNames(viewer->assemblyNodes());
    const QString summary = AutoDimensionSummary::text(
        done, static_cast<int>(parts.size()), stopped, [&names](const QString& id) { return names.value(id, id); });
    toast->showMessage(summary, ToastWidget::readingTimeMs(summary, kAutoDimensionToastMs));
    // Clicks made while the steps ran were queued, not dropped; they arrive
    // now, while the flag still says a run is going on, so that a second
    // click on the button does not start the whole sequence again.
    QCoreApplication::processEvents();
    autoDimensionRunning = false;
    Q_EMIT autoDimensionFinished();
}
