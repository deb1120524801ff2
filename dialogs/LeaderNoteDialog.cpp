/*
 * Builds a one-line text prompt whose OK button follows the content of the field; the opener reads
 * the trimmed text after an accepted run.
 */
#include "dialogs/LeaderNoteDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LeaderNoteDialog::LeaderNoteDialog(const QString& initialText, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Note"));
    setMinimumWidth(320);

    m_text = new QLineEdit(initialText, this);
    m_text->setObjectName(QStringLiteral("noteText"));
    m_text->setPlaceholderText(tr("e.g. Deburr all edges"));
    // With the old text selected, the first key typed replaces it.
    m_text->selectAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &LeaderNoteDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &LeaderNoteDialog::reject);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    // Named here: the platform's own button texts are not translated where
    // Qt's translations are not installed.
    ok->setText(tr("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    // Tests the trimmed text, as text() returns it, so a note of blanks cannot be accepted and
    // come back empty.
    const auto updateOk = [this, ok] { ok->setEnabled(!m_text->text().trimmed().isEmpty()); };
    connect(m_text, &QLineEdit::textChanged, this, updateOk);
    // textChanged reports later edits only; this call sets the button for the initial text.
    updateOk();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Note text:"), this));
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

LeaderNoteDialog::~LeaderNoteDialog() = default;

QString LeaderNoteDialog::text() const
{
    return m_text->text().trimmed();
}
