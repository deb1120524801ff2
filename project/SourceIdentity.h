#pragma once

#include <QString>

namespace velto {

// SHA-256 of the file's bytes as 64 lower-case hexadecimal digits, or an
// empty text with the device's error or "Failed to calculate SHA-256".
QString computeFileSha256(const QString& path, QString& error);

// The STEP file a model was loaded from, identified by the digest of the
// bytes that were read. It is taken once, when the model is loaded, and then
// stands for the loaded model on every save: hashing a large file on every
// autosave stalls the window, a STEP file that went missing or is locked
// would block every save, and a file changed on disk after loading no longer
// describes the model the annotations were made on (its digest would let the
// next open trust ids that name other geometry).
struct StepSourceIdentity {
    QString path; // absolute
    QString sha256;
};

bool captureStepSourceIdentity(const QString& stepPath, StepSourceIdentity& out, QString& error);

} // namespace velto
