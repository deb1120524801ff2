#include "dialogs/SaveFileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

QString SaveFileDialog::askPath(
    QWidget* parent, const QString& caption, const QString& start, const QString& filter, const QString& suffix)
{
    QString proposed = start;
    for (;;) {
        QFileDialog dialog(parent, caption, QString(), filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The dialog then appends the suffix to a bare name itself, and its
        // own replace question is about the suffixed file.
        dialog.setDefaultSuffix(suffix.startsWith(QLatin1Char('.')) ? suffix.mid(1) : suffix);
        if (!proposed.isEmpty()) {
            const QFileInfo info(proposed);
            if (info.isDir()) {
                dialog.setDirectory(proposed);
            } else {
                dialog.setDirectory(info.absolutePath());
                dialog.selectFile(info.fileName());
            }
        }
        if (dialog.exec() != QDialog::Accepted)
            return QString();
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.first().isEmpty())
            return QString();
        const QString chosen = files.first();
        const QString path = withSuffix(chosen, suffix);
        // The dialog asked about the name it handed back; a name another
        // suffix ("part.pdf" for a DXF) or a platform dialog left without
        // ours was not asked about in its written form.
        if (path == chosen || confirmReplace(parent, caption, path))
            return path;
        proposed = path;
    }
}

bool SaveFileDialog::confirmReplace(QWidget* parent, const QString& title, const QString& path)
{
    const QFileInfo info(path);
    // A link whose target is gone still stands where the file would go.
    if (!info.exists() && !info.isSymLink())
        return true;
    QMessageBox box(QMessageBox::Warning, title,
        tr("%1 already exists.\nDo you want to replace it?").arg(QDir::toNativeSeparators(path)),
        QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString SaveFileDialog::withSuffix(const QString& name, const QString& suffix)
{
    return name.endsWith(suffix, Qt::CaseInsensitive) ? name : name + suffix;
}
