/*
 * Checks a separate top-level window that lies over a target widget and follows it. The overlay
 * takes its place, size and visibility from the target's events, so the tests change the target
 * and then look at the overlay. Without a target it keeps whatever geometry it was given.
 */
#include "presentation/AnnotationOverlay.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(AnnotationOverlay, IsAFramelessToolWindowThatTakesNoInput)
{
    QWidget window;
    QWidget target(&window);
    velto::AnnotationOverlay overlay(&target);
    EXPECT_EQ(static_cast<unsigned>(overlay.windowFlags()), 0x4008080Bu);
    // The parent is the window that holds the target, not the target itself.
    EXPECT_EQ(overlay.parentWidget(), &window);
    EXPECT_TRUE(overlay.isWindow());
    for (Qt::WidgetAttribute attribute : { Qt::WA_TranslucentBackground, Qt::WA_TransparentForMouseEvents,
             Qt::WA_ShowWithoutActivating, Qt::WA_NoSystemBackground })
        EXPECT_TRUE(overlay.testAttribute(attribute)) << attribute;
    EXPECT_FALSE(overlay.autoFillBackground());
}

TEST(AnnotationOverlay, FollowsItsTargetsPlaceSizeAndVisibility)
{
    QWidget window;
    window.setGeometry(100, 80, 600, 400);
    QWidget target(&window);
    target.setGeometry(20, 30, 300, 200);
    velto::AnnotationOverlay overlay(&target);
    window.show();
    overlay.show();
    QApplication::processEvents();
    // The overlay is a window of its own and is placed in screen coordinates, so the target's
    // corner has to be mapped to them.
    EXPECT_EQ(overlay.geometry(), QRect(target.mapToGlobal(QPoint(0, 0)), QSize(300, 200)));

    target.resize(250, 150);
    QApplication::processEvents();
    EXPECT_EQ(overlay.size(), QSize(250, 150));

    target.hide();
    // No events are processed in between: the overlay must follow the hiding at once.
    EXPECT_FALSE(overlay.isVisible());
    // A painter set while hidden is kept, not run; the next show places it.
    bool ran = false;
    overlay.setPainter([&ran](QPainter&) { ran = true; });
    QApplication::processEvents();
    EXPECT_FALSE(ran);
    target.move(40, 50);
    target.show();
    EXPECT_TRUE(overlay.isVisible());
    EXPECT_EQ(overlay.geometry(), QRect(target.mapToGlobal(QPoint(0, 0)), QSize(250, 150)));
}

TEST(AnnotationOverlay, WithoutATargetIsAParentlessWindowThatIgnoresEvents)
{
    velto::AnnotationOverlay overlay(nullptr);
    EXPECT_EQ(overlay.parentWidget(), nullptr);
    EXPECT_EQ(static_cast<unsigned>(overlay.windowFlags()), 0x4008080Bu);
    // With no target to follow, the calls below must leave this geometry alone.
    overlay.setGeometry(5, 6, 70, 80);
    overlay.syncGeometry();
    overlay.syncAndUpdate();
    overlay.setPainter([](QPainter&) {});
    EXPECT_EQ(overlay.geometry(), QRect(5, 6, 70, 80));

    QWidget other;
    QEvent hide(QEvent::Hide);
    overlay.show();
    // A hide event of some other widget must not hide the overlay, and returning false lets the
    // event go on to its receiver.
    EXPECT_FALSE(overlay.eventFilter(&other, &hide));
    EXPECT_TRUE(overlay.isVisible());
}

} // namespace
