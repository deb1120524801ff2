#pragma once

#include "sheet/OmittedDimensions.h"

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;

namespace velto {

struct DrawingReport;

// The notice on the drawing page when the sheet leaves dimensions off or
// draws them where they cannot be read (past the frame, on another value)
// or may be misread (another dimension's line through the value): how many
// of how many, and, in a list the user may fold away, each one's
// value, id and why. Every line wraps rather than being cut off. A click on
// a dimension's id asks for that dimension (dimensionActivated). Hidden
// while the sheet lacks nothing and every value can be read.
class OmittedDimensionsPanel : public QFrame {
    Q_OBJECT

public:
    explicit OmittedDimensionsPanel(QWidget* parent = nullptr);

    // The omissions, unreadable and crossed values of a generated sheet; a
    // failed report has none.
    void setReport(const DrawingReport& report);
    void clear();

    const QList<OmittedDimension>& omitted() const { return m_omitted; }
    const QList<OmittedDimension>& unreadable() const { return m_unreadable; }
    const QList<OmittedDimension>& crossed() const { return m_crossed; }
    bool isListShown() const { return m_listShown; }
    void setListShown(bool shown);
    // The texts as shown: the summary line, and the list as plain text.
    QString summaryText() const;
    QString listText() const;
    QPushButton* listButton() const { return m_toggle; }
    QLabel* listLabel() const { return m_list; }

    // The panel's height at the given width, the list's share included.
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

Q_SIGNALS:
    void dimensionActivated(const QString& id);
    // The panel's content or fold changed: its owner places it anew.
    void layoutChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    // The list's height at the panel's width: all its rows, or as many as
    // fit the most it may take.
    int listHeight(int width) const;

    QLabel* m_summary = nullptr;
    QPushButton* m_toggle = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_list = nullptr;
    QList<OmittedDimension> m_omitted;
    QList<OmittedDimension> m_unreadable;
    QList<OmittedDimension> m_crossed;
    // The rows of the list: the omitted, then the unreadable, then the crossed.
    QList<OmittedDimension> m_rows;
    int m_total = 0;
    bool m_listShown = true;
};

} // namespace velto
