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
        // The dialog's own replace question is about the name it hands back,
        // which may not be the one written ("part.pdf" for a DXF becomes
        // "part.pdf.dxf"), and it takes a link to nothing for no file: the
        // question is asked below, once, about the file written.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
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
        const QString path = withSuffix(files.first(), suffix);
        if (confirmReplace(parent, caption, path))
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
