#pragma once

#include <QColor>
#include <QObject>

namespace velto::theme {

// The one light look's two user choices: the accent colour and the toolbar
// density. Stored under "appearance/" in the settings; every change is
// announced through changed(), on which the window restyles its chrome.
class Manager : public QObject {
    Q_OBJECT

public:
    static Manager& instance();

    // Reads "appearance/accent" and "appearance/density"; a missing or
    // unusable value gives the default. Emits nothing.
    void load();

    QColor accent() const { return m_accent; }
    // 0 comfortable, 1 compact.
    int density() const { return m_density; }

    // Ignores an invalid colour and the current one; otherwise stores it and
    // emits changed().
    void setAccent(const QColor& accent);
    // Any value other than 1 means comfortable; the current value is ignored.
    void setDensity(int density);

Q_SIGNALS:
    void changed();

private:
    Manager();

    QColor m_accent;
    int m_density = 0;
};

inline constexpr int kComfortable = 0;
inline constexpr int kCompact = 1;

QColor defaultAccent();

// Per channel a * (1 - t) + b * t, rounded half away from zero; opaque.
QColor blend(const QColor& a, const QColor& b, double t);
// The accent mixed 90 % toward white: selected and checked backgrounds.
QColor accentSoft(const QColor& accent);
// The accent mixed 45 % toward white: focus and checked borders.
QColor accentMid(const QColor& accent);

// Whether the interface shows Japanese texts (wider glyphs need more room).
bool isJapaneseUi();

// Height of ribbon buttons for the current density and UI language.
int ribbonButtonHeight();

} // namespace velto::theme
