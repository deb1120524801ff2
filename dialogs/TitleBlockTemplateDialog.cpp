/*
 * Fills a list with the title block templates found in the template folder and keeps a copy of the
 * one last previewed successfully. Each selection change runs updatePreview, which loads that
 * template again, shows it, and switches the OK button and the chosen members to match. Accepting
 * closes the dialog, and the caller then reads the choice through the accessors.
 */
#include "dialogs/TitleBlockTemplateDialog.h"

#include "sheet/TitleBlockTemplateStore.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kSuffix = QStringLiteral(".titleblock.json");

} // namespace

TitleBlockTemplateDialog::TitleBlockTemplateDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Choose Title Block Template"));
    setMinimumSize(480, 360);

    m_list = new QListWidget(this);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_preview = new QLabel(tr("Select a template to preview"), this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setWordWrap(true);
    m_preview->setMinimumHeight(80);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // OK starts disabled because no row is current yet; updatePreview enables it once a template
    // has loaded.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Available templates:"), this));
    layout->addWidget(m_list, 1);
    layout->addWidget(m_preview);
    layout->addWidget(buttons);

    connect(m_list, &QListWidget::currentRowChanged, this, &TitleBlockTemplateDialog::updatePreview);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // A double click accepts only what updatePreview has stored. On a row whose template
        // failed to load, m_chosenId is empty and the dialog stays open.
        if (item && item == m_list->currentItem() && !m_chosenId.isEmpty())
            accept();
    });
    loadTemplateList();
}

TitleBlockTemplateDialog::~TitleBlockTemplateDialog() = default;

void TitleBlockTemplateDialog::loadTemplateList()
{
    m_list->clear();
    // A missing folder is no error here: the list just stays empty.
    const QDir folder(velto::titleBlockTemplateDir());
    if (!folder.exists())
        return;
    const QStringList files = folder.entryList({ QStringLiteral("*") + kSuffix }, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // The name filter ignores case on some systems; the suffix does not.
        if (!file.endsWith(kSuffix, Qt::CaseSensitive))
            continue;
        // The id is the file name without the suffix: "a3.titleblock.json" has 18 characters, the
        // suffix 16, so "a3" remains.
        const QString id = file.left(file.size() - kSuffix.size());
        bool ok = false;
        QString error;
        const velto::TitleBlockTemplate loaded = velto::loadTitleBlockTemplate(id, &ok, &error);
        auto* item = new QListWidgetItem(ok ? loaded.name : QStringLiteral("%1 (%2)").arg(id, error), m_list);
        // The visible text may be a template name or an error, so the row carries its id
        // separately for updatePreview.
        item->setData(Qt::UserRole, id);
    }
}

void TitleBlockTemplateDialog::updatePreview(int row)
{
    QPushButton* ok = findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    // Row -1 means that no row is current, as after the list is cleared.
    if (row < 0 || row >= m_list->count()) {
        ok->setEnabled(false);
        m_preview->setText(tr("Select a template to preview"));
        return;
    }
    const QString id = m_list->item(row)->data(Qt::UserRole).toString();
    bool loaded = false;
    QString error;
    // Loaded afresh on each selection, so the preview and the chosen copy show the file as it is
    // now, not as it was when listed.
    const velto::TitleBlockTemplate candidate = velto::loadTitleBlockTemplate(id, &loaded, &error);
    if (!loaded) {
        m_preview->setText(tr("Error: %1").arg(error));
        ok->setEnabled(false);
        m_chosenId.clear();
        m_chosen = velto::TitleBlockTemplate();
        return;
    }
    m_chosenId = candidate.id;
    m_chosen = candidate;
    ok->setEnabled(true);
    // The count is passed to tr as a number so that translations can pick the plural form.
    QStringList lines { candidate.name, tr("Paper: %1 %2").arg(candidate.paper, candidate.orientation),
        tr("%n field(s)", nullptr, static_cast<int>(candidate.fields.size())) };
    for (const velto::TitleBlockField& field : candidate.fields)
        lines << QStringLiteral("  %1 (%2)").arg(field.label, field.id);
    m_preview->setText(lines.join(QLatin1Char('\n')));
}
