#pragma once

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <functional>

class QKeyEvent;

// The program's own entry controls. Windows place these instead of the plain
// toolkit controls so that every window looks and behaves the same: fields
// that take input show the window colour while enabled and the button-face
// colour while disabled, buttons are 23 pixels high, combo boxes open their
// list with the down-arrow key.

// The system colours the family paints fields with, from the application's palette.
QColor SystemWindowColour();
QColor SystemButtonFaceColour();

// A push button 23 pixels high.
class TStdButton : public QPushButton {
    Q_OBJECT
public:
    explicit TStdButton(QWidget* parent = nullptr);
    explicit TStdButton(const QString& caption, QWidget* parent = nullptr);

    QSize sizeHint() const override;
};

// A single-line edit whose colour follows its Enabled setting.
class TStdEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TStdEdit(QWidget* parent = nullptr);

    // The Enabled setter: enables or disables, then shows the window or button-face colour.
    void SetEnabled(bool value);
    // The field's background colour.
    QColor Color() const;
    void SetColor(const QColor& colour);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool m_ownEnabled = true;
};

// A multi-line edit whose colour follows its Enabled setting.
class TStdMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TStdMemo(QWidget* parent = nullptr);

    void SetEnabled(bool value);
    QColor Color() const;
    void SetColor(const QColor& colour);

protected:
    void changeEvent(QEvent* event) override;

private:
    bool m_ownEnabled = true;
};

// A combo box whose colour follows its Enabled setting. With ExtendedUI (the
// default) the down-arrow key opens the list and F4 does not; without it F4
// opens the list and the down-arrow key moves to the next item.
class TStdComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TStdComboBox(QWidget* parent = nullptr);

    void SetEnabled(bool value);
    QColor Color() const;
    void SetColor(const QColor& colour);

    bool ExtendedUI() const { return m_extendedUI; }
    void SetExtendedUI(bool value);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_ownEnabled = true;
    bool m_extendedUI = true;
};

// A check box that keeps its colour whatever its Enabled setting.
class TStdCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TStdCheckBox(QWidget* parent = nullptr);
    explicit TStdCheckBox(const QString& caption, QWidget* parent = nullptr);
};

// Sets a check box's or radio button's state without running its click or
// toggle handlers.
void SetCheckedNoClick(QAbstractButton* box, bool checked);

// A radio button that keeps its colour whatever its Enabled setting.
class TStdRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TStdRadioButton(QWidget* parent = nullptr);
    explicit TStdRadioButton(const QString& caption, QWidget* parent = nullptr);
};

// A read-only field showing a channel name. It sets its own colour before
// every paint, so it shows the window colour while enabled and the
// button-face colour while disabled whatever colour its window gave it.
class TStdChannelField : public QLineEdit {
    Q_OBJECT
public:
    explicit TStdChannelField(QWidget* parent = nullptr);

    void SetEnabled(bool value);
    QColor Color() const;
    void SetColor(const QColor& colour);
    // Window colour when enabled, else button-face colour.
    virtual void SetBgColor();

protected:
    bool event(QEvent* event) override;
    // Every event passes here first; a paint sets the colour before the field draws.
    bool NewWindowProc(QEvent* event);
};

// A tab control whose tabs Ctrl+Tab and Ctrl+Shift+Tab step through, wrapping
// at either end, when HandleCtrlTab is set (the default). OnChanging may
// refuse a change; OnChange follows each change made by the keys.
class TStdTabControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TStdTabControl(QWidget* parent = nullptr);

    bool HandleCtrlTab = true;
    std::function<void(QObject* sender, bool& allowChange)> OnChanging;
    std::function<void(QObject* sender)> OnChange;

    // True when the key was Ctrl+Tab (with or without Shift) and was handled.
    virtual bool CMDialogKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
