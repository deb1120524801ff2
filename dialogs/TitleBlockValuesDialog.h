#pragma once

#include "sheet/TitleBlockTemplate.h"

#include <QDialog>
#include <QJsonObject>

class QTableWidget;

// One row per field of the template with a value editor; hands back the
// non-empty values, trimmed, by field id. The template must outlive the
// dialog.
class TitleBlockValuesDialog : public QDialog {
    Q_OBJECT

public:
    TitleBlockValuesDialog(
        const velto::TitleBlockTemplate& titleTemplate, const QJsonObject& values, QWidget* parent = nullptr);
    ~TitleBlockValuesDialog() override;

    QJsonObject values() const;

private:
    const velto::TitleBlockTemplate& m_template;
    QTableWidget* m_table = nullptr;
};
