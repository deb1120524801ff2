#pragma once

#include <QColor>
#include <QFrame>
#include <QList>

class QPushButton;
class QToolButton;

// The small pop-up in which the toolbar density and the accent colour are
// chosen; the choices go straight to the theme manager.
class TweaksPanel : public QFrame {
    Q_OBJECT

public:
    explicit TweaksPanel(QWidget* parent = nullptr);

    // Marks the current density and accent and shows the panel at the
    // position, moved left or up to stay 8 px inside the screen.
    void popupAt(const QPoint& globalPos);

    static QList<QColor> accentPresets();

private:
    void refreshMarks();

    QToolButton* m_comfortable = nullptr;
    QToolButton* m_compact = nullptr;
    QList<QPushButton*> m_swatches;
};
