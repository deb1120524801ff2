#pragma once

#include <QWidget>

#include <functional>

class QPainter;

namespace velto {

// A transparent, frameless tool window kept exactly over a target widget. An
// OpenGL surface cannot be painted over by child widgets, so annotations drawn
// with QPainter go into this separate window, which follows the target's
// position, size and visibility and never takes input or activation. It knows
// nothing about annotations: it runs the one paint callable it is given.
class AnnotationOverlay : public QWidget {
public:
    // Parented to the target's top-level window, or parentless for a null target.
    explicit AnnotationOverlay(QWidget* target);
    ~AnnotationOverlay() override;

    AnnotationOverlay(const AnnotationOverlay&) = delete;
    AnnotationOverlay& operator=(const AnnotationOverlay&) = delete;

    void setPainter(std::function<void(QPainter&)> painter);
    // Re-places the overlay over its target and repaints it when visible.
    void syncAndUpdate();
    void syncGeometry();

    QWidget* target() const { return targetWidget; }
    bool hasPainter() const { return static_cast<bool>(painterCallable); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* targetWidget;
    std::function<void(QPainter&)> painterCallable;
};

} // namespace velto
