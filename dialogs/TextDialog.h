#pragma once

#include "sheet/SketchEntity.h"

#include <QColor>
#include <QDialog>

class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

// The "2D Text" dialog of the sheet's text tools: the text with its height,
// line weight and colour. Works on copies; the opener reads the accessors.
class TextDialog : public QDialog {
    Q_OBJECT

public:
    TextDialog(const QString& text, const velto::DrawingTextProps& props, QWidget* parent = nullptr);
    ~TextDialog() override;

    // Without leading and trailing white space.
    QString text() const;
    double heightMm() const;
    double lineWeightMm() const;
    // The colour last picked, or the one the dialog opened with.
    QColor color() const { return m_color; }

    // Opens the colour picker; a valid choice becomes the colour at once.
    void chooseColor();

private:
    void showColor();

    QColor m_color;
    QLineEdit* m_text = nullptr;
    QDoubleSpinBox* m_height = nullptr;
    QDoubleSpinBox* m_lineWeight = nullptr;
    QPushButton* m_colorButton = nullptr;
};
