#pragma once

#include <QByteArray>
#include <QString>

namespace velto {

// How an export's write ended.
enum class ExportWrite {
    Written,
    Refused, // the name or the thing in its place is no file of the format: `message` says why
    NoFolder, // the folder the name is in does not exist
    Folder, // a folder has the name
    ReadOnly, // a regular file its owner marked read-only has the name
    WriteFailed, // the bytes did not all reach the disk: `message` holds the system's reason
    ReplaceFailed, // the finished file could not be moved into place
};

// The one road by which exports (drawing sheets, dimension lists) reach the
// disk. An export is a file of its format that a person asked for by name, so
// the name must end in `.suffix` (lower case, compared without case), it must
// not be a file of the user's open work (refusedOverOpenDocument), and only
// a regular file or a symbolic link may stand in its place: a link is
// replaced by the new file, never followed, and a FIFO, device or socket is
// left alone. The bytes go to a new file beside the target, which is synced
// and moved over the name only when every byte is there; on any failure the
// old file stays as it was and no temporary file is left.
ExportWrite writeExportFile(const QString& path, const QString& suffix, const QByteArray& bytes, QString& message);

// The message for a failed writeExportFile (not for Written): the refusal
// itself, or the folder's, the file's or the system's reason.
QString exportWriteFailure(ExportWrite result, const QString& path, const QString& message);

// The refusal writeExportFile would give for the name alone (wrong suffix,
// an open model's or project's file, no regular file in its place), or an
// empty text: for callers that spend time making the bytes and should refuse
// first.
QString refusedExportTarget(const QString& path, const QString& suffix);

} // namespace velto
