#pragma once

#include "app/ResultNotes.h"
#include "console/CommandNotes.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

#include <vector>

namespace velto {
struct DimensionRecord;
}

// What one step of Auto Dimension did, as the window saw it.
struct AutoDimensionStep {
    enum class Kind { Holes, Assembly, Profile, Blends, Arrangement };
    Kind kind = Kind::Holes;
    int made = 0; // dimensions the step added
    int parts = 0; // the parts they stand on
    bool failed = false; // the command refused the line
    QString reply; // the command's reply, for a refusal without remarks
    std::vector<velto::CommandNote> notes;
};

// The summary Auto Dimension shows when it ends: sentences in the
// interface's language saying what each step made and, once each, what it
// left out and on which parts, named as the assembly tree names them.
class AutoDimensionSummary {
    Q_DECLARE_TR_FUNCTIONS(AutoDimensionSummary)

public:
    // `partCount` is the model's; `stopped` when another model was opened
    // during the run, which ended it.
    static QString text(const std::vector<AutoDimensionStep>& steps, int partCount, bool stopped,
        const ResultNotes::PartName& partName);

    // The part a dimension stands on: the first of its references that
    // names one of `parts` (the reference itself, or what stands before its
    // last "/"), else the part it is owned by; empty for none.
    static QString partOf(const velto::DimensionRecord& record, const QSet<QString>& parts);
};
