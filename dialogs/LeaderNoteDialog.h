#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the text of a leader note; OK only while the text holds more than
// blanks.
class LeaderNoteDialog : public QDialog {
    Q_OBJECT

public:
    explicit LeaderNoteDialog(const QString& initialText, QWidget* parent = nullptr);
    ~LeaderNoteDialog() override;

    // Without leading and trailing white space.
    QString text() const;

private:
    QLineEdit* m_text = nullptr;
};
