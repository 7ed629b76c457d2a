#pragma once

#include <QDialog>
#include <QFont>

#include <array>

class QFontDialog;
class QGroupBox;
class QPushButton;
class QWidget;
class TStdButton;
class TStdEdit;

// Picks the sections of the channel summary report and its font; changes
// them only on OK.
class TFormChannelSummaryPrintOptions : public QDialog {
    Q_OBJECT
public:
    // The font may be null; the flags and the font are the caller's.
    TFormChannelSummaryPrintOptions(QWidget* owner, QFont* font, std::array<bool, 6>& sections);

    QGroupBox* GroupBoxOptions;
    QGroupBox* GroupBoxFont;
    TStdEdit* EditFontName;
    TStdButton* ButtonSelectFont;
    QFontDialog* FontDialog1;
    QWidget* ButtonPanel;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    const QFont& WorkingFont() const { return m_workingFont; }

    void FormCreate();
    void FormShow();
    void ButtonOKClick();
    void ButtonSelectFontClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::array<bool, 6>& m_sections;
    QFont* m_font; // not owned, may be null
    QFont m_workingFont;
};
