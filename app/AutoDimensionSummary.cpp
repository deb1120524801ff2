/*
 * Words the outcome of an Auto Dimension run as one text of several lines, and finds the part a
 * dimension record stands on. text goes through the steps once, adding up their counts, writing a
 * sentence for steps that made something and gathering the notes. The notes wait until the loop
 * ends, so that ResultNotes::sentences sees those of different steps together. partOf shares no
 * state with it and works from its arguments alone.
 */
#include "app/AutoDimensionSummary.h"

#include "core/DimensionRecord.h"

#include <QStringList>

QString AutoDimensionSummary::partOf(const velto::DimensionRecord& record, const QSet<QString>& parts)
{
    // The whole id is tried before the shortened one, and just one "/" is cut: with the part
    // "A/B", the reference "A/B/F7" gives "A/B", but "A/B/F7/E2" is cut to "A/B/F7" and matches
    // nothing.
    for (const velto::GeometryReference& reference : record.references) {
        if (parts.contains(reference.id))
            return reference.id;
        const qsizetype slash = reference.id.lastIndexOf(QLatin1Char('/'));
        if (slash > 0 && parts.contains(reference.id.left(slash)))
            return reference.id.left(slash);
    }
    return parts.contains(record.ownerPartId) ? record.ownerPartId : QString();
}

QString AutoDimensionSummary::text(
    const std::vector<AutoDimensionStep>& steps, int partCount, bool stopped, const ResultNotes::PartName& partName)
{
    using Kind = AutoDimensionStep::Kind;
    if (partCount == 0)
        return tr("No model is loaded: there is nothing to dimension.");

    int total = 0;
    QStringList made;
    std::vector<velto::CommandNote> notes;
    for (const AutoDimensionStep& step : steps) {
        // Counted before the switch, since the `continue` in the Assembly case skips the rest of
        // the loop body.
        total += step.made;
        const QString count = QString::number(step.made);
        const QString parts = QString::number(step.parts);
        // The number of parts is told only where it says something: a step that touched 1 part of
        // a model of 5 gets the short sentence.
        const bool several = partCount > 1 && step.parts > 1;
        switch (step.kind) {
        case Kind::Holes:
            if (step.made > 0)
                made << ResultNotes::fill(
                    several ? tr("Holes: %1 dimension(s) on %2 parts.") : tr("Holes: %1 dimension(s)."),
                    { count, parts });
            break;
        case Kind::Assembly:
            // One part, or one body beside loose geometry, has nothing to be
            // placed on: its refusal is not worth a word.
            if (partCount < 2 || (step.failed && step.notes.empty()))
                continue;
            if (step.made > 0)
                made << ResultNotes::fill(
                    several ? tr("Placed parts: %1 dimension(s) on %2 parts.") : tr("Placed parts: %1 dimension(s)."),
                    { count, parts });
            break;
        case Kind::Profile:
            if (step.made > 0)
                made << ResultNotes::fill(several ? tr("Outlines and sections: %1 dimension(s) on %2 parts.")
                                                  : tr("Outlines and sections: %1 dimension(s)."),
                    { count, parts });
            break;
        case Kind::Blends:
            if (step.made > 0)
                made << ResultNotes::fill(several ? tr("Chamfers and fillets: %1 callout(s) on %2 parts.")
                                                  : tr("Chamfers and fillets: %1 callout(s)."),
                    { count, parts });
            break;
        // No sentence of its own, but its count is in the total and its notes or refusal still
        // reach the remarks.
        case Kind::Arrangement:
            break;
        }
        // A refusal without notes would vanish from the summary, so the reply itself becomes a
        // note.
        if (step.failed && step.notes.empty())
            notes.push_back({ QString(), step.reply });
        notes.insert(notes.end(), step.notes.begin(), step.notes.end());
    }

    QStringList lines;
    lines << (total > 0 ? tr("Auto Dimension made %1 dimension(s).").arg(total)
                        : tr("Auto Dimension made no dimensions."));
    lines << made;
    const QStringList remarks = ResultNotes::sentences(notes, partName, partCount > 1);
    if (!remarks.isEmpty()) {
        lines << tr("Left out or worth a look:");
        for (const QString& remark : remarks)
            lines << QStringLiteral("\u2022 ") + remark;
    }
    // Comes last, after the results of the steps that did run.
    if (stopped)
        lines << tr("Auto Dimension stopped: another model was opened");
    return lines.join(QLatin1Char('\n'));
}
