#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QFrame;
class QLabel;
class QWidget;
class TStdButton;
class TStdMemo;

// Message box for messages too long for a normal one: lines in a memo between
// an optional text above and an optional text below, with one OK button.
class TFormMemoMessageBox : public QDialog {
    Q_OBJECT
public:
    explicit TFormMemoMessageBox(QWidget* owner);
    ~TFormMemoMessageBox() override;

    void AddLine(const std::string& line);
    // Nothing when there is no list.
    void AddLines(const std::vector<std::string>* lines);

    QLabel* LabelTop;
    QLabel* LabelBottom;
    TStdMemo* MemoMessage;
    QWidget* PanelButtons;
    QFrame* Bevel1;
    TStdButton* ButtonOK;

    void FormShow();

public slots:
    // OK is also the cancel button: Escape answers with its result.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePanel();
};
