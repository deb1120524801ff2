#pragma once

#include <QWidget>

// The narrow column of standard-view buttons at the right of the 3D view. It
// only reports which view was asked for.
class ViewToolbarWidget : public QWidget {
    Q_OBJECT

public:
    explicit ViewToolbarWidget(QWidget* parent = nullptr);

Q_SIGNALS:
    void topClicked();
    void frontClicked();
    void bottomClicked();
    void rightClicked();
    void leftClicked();
    void backClicked();
    void axoClicked();
    // Declared for the window's fit action; no button of the bar sends it.
    void fitClicked();
};
