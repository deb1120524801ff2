#pragma once

#include "sheet/TitleBlockTemplate.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;

// Lists the "*.titleblock.json" templates of the template folder, previews
// the selected one and hands it back. A template that does not load is listed
// with its error and cannot be chosen.
class TitleBlockTemplateDialog : public QDialog {
    Q_OBJECT

public:
    explicit TitleBlockTemplateDialog(QWidget* parent = nullptr);
    ~TitleBlockTemplateDialog() override;

    void loadTemplateList();
    void updatePreview(int row);

    const QString& chosenId() const { return m_chosenId; }
    const velto::TitleBlockTemplate& chosenTemplate() const { return m_chosen; }

private:
    QString m_chosenId;
    velto::TitleBlockTemplate m_chosen;
    QListWidget* m_list = nullptr;
    QLabel* m_preview = nullptr;
};
