#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// Step buttons for a text edit: the edit keeps the raw text the user typed, so
// the window's validators see it as entered. A step reads the edit (or the
// position when the edit holds no number), moves by the increment within the
// range and writes the result back.
class TUpDown : public QWidget {
    Q_OBJECT
public:
    explicit TUpDown(QWidget* parent = nullptr);

    void SetAssociate(QLineEdit* edit) { m_associate = edit; }
    QLineEdit* Associate() const { return m_associate; }
    void SetRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    void SetIncrement(int increment) { m_increment = increment; }
    int Increment() const { return m_increment; }
    // The position is kept within the range; the edit is not rewritten.
    void SetPosition(int position);
    int Position() const { return m_position; }

    void StepUp() { Step(+1); }
    void StepDown() { Step(-1); }

signals:
    // After a step button moved the position.
    void Clicked();

private:
    void Step(int direction);

    QLineEdit* m_associate = nullptr; // not owned
    QToolButton* m_up;
    QToolButton* m_down;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_increment = 1;
    int m_position = 0;
};
