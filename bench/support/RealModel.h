#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace velto {
struct ModelIndex;
}

namespace velto::bench {

// The shared real file `name` (under ../shared/testdata/step/ of the source
// root) read by the application's reader and indexed one part per leaf into
// `model`; false with the reason in `error` when the file is not there or
// the reader fails.
bool readRealModel(const QString& name, ModelIndex& model, std::string& error);

// Every shared real STEP file (.step, .stp) of ../shared/testdata/step/ and
// then of step-extra/, by name within each, as absolute paths.
QStringList sharedStepFiles();

} // namespace velto::bench
