#include "core/StepParserFault.h"

#include "core/DisplayText.h"

#include <QRegularExpression>

#include <Interface_Check.hxx>

#include <algorithm>
#include <cstdint>

namespace velto {

QString stepParserFault(const Handle(Interface_InterfaceModel) & model, const StepEntityGraph& graph)
{
    if (model.IsNull())
        return {};
    const Handle(Interface_Check) check = model->GlobalCheck(Standard_True);
    // The parser's grammar wants at least one entity: it notes an empty
    // data section, which is sound STEP and holds no shape, as a fault.
    if (check.IsNull() || check->NbFails() == 0 || graph.size() == 0)
        return {};
    // The notes on references to what the parser skipped follow from it and
    // are not counted. Its line count starts at 2: the line is one less.
    const QRegularExpression lineText(QStringLiteral("^Undefined Parsing: Line (\\d+):"));
    std::uint32_t first = 0;
    int faults = 0;
    for (Standard_Integer n = 1; n <= check->NbFails(); ++n) {
        const QRegularExpressionMatch line = lineText.match(QString::fromLatin1(check->CFail(n)));
        if (!line.hasMatch())
            continue;
        if (faults++ == 0)
            first = std::max(line.captured(1).toUInt(), 2u) - 1;
    }
    if (faults == 0)
        return QStringLiteral("The STEP file cannot be read: the STEP parser reports: %1.")
            .arg(escapeControlCharacters(QString::fromLatin1(check->CFail(1))));
    // The entity that starts last at or before that line.
    const auto after = std::upper_bound(graph.lines.begin(), graph.lines.end(), first);
    const QString where = after == graph.lines.begin()
        ? QStringLiteral("the header")
        : QStringLiteral("entity #%1")
              .arg(static_cast<unsigned long long>(
                  graph.ids[static_cast<std::size_t>(after - graph.lines.begin() - 1)]));
    QString text
        = QStringLiteral("The STEP file cannot be read: its syntax is broken in %1 on line %2").arg(where).arg(first);
    if (faults > 1)
        text += faults == 2 ? QStringLiteral(" and in 1 more place")
                            : QStringLiteral(" and in %1 more places").arg(faults - 1);
    return text + QLatin1Char('.');
}

} // namespace velto
