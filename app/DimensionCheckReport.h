#pragma once

#include "app/ResultNotes.h"
#include "core/DimensionList.h"

#include <QCoreApplication>
#include <QSet>
#include <QString>

// What Check Errors shows: the report of "dimension validate" (a JSON
// document for tools) as sentences in the interface's language: what is
// missing, what is surplus, which dimensions are wrong and why, and what the
// sheet's layout leaves unsolved. Dimensions are named by the values they
// show, parts as the assembly tree names them.
class DimensionCheckReport {
    Q_DECLARE_TR_FUNCTIONS(DimensionCheckReport)

public:
    // `reply` is the command's reply: the report, or a refusal ("No model
    // loaded"), which is worded as a remark. `parts` are the model's part
    // ids.
    static QString text(const QString& reply, const velto::DimensionList& records, const QSet<QString>& parts,
        const ResultNotes::PartName& partName);
};
