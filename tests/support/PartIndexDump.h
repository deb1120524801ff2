#pragma once

#include "core/PartIndex.h"

#include <QByteArray>

namespace velto::test {

// Every value of every record of the model index as text, one record a line,
// numbers written exactly (17 significant digits), so that two indexes of one
// file can be compared byte for byte.
QByteArray dumpModelIndex(const ModelIndex& model);
QByteArray dumpPartIndex(const PartIndex& part);

} // namespace velto::test
