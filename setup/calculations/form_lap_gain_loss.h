/*
 * Declares a dialog that works on its own copy of a lap gain/loss record, held in m_section. The
 * eight channel edits correspond to the eight rows of m_rows, and each row ties an edit to its
 * buttons and to the channel it shows. Handlers receive the control that sent the signal, and
 * RowOf is declared to map such a control to its row.
 */
#pragma once

#include "app/dialogs/setup_dialog.h"
#include "setup/calculations/lap_gain_loss_section.h"

#include <cstdint>

class CDeviceConfig;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The running lap compared with the reference lap the logger holds. Edits a
// copy of the record and writes it back on OK.
class TFormLapGainLoss : public TSetupDialog {
    Q_OBJECT
public:
    TFormLapGainLoss(CDeviceConfig* config, QWidget* owner);
    ~TFormLapGainLoss() override;

    void CheckBoxChecked(const QObject* sender);
    void ButtonSelectClick(const QObject* sender);
    void ButtonOkClick();

    // The reference points into the dialog, so it must not be used after the dialog is destroyed.
    const LAP_GAIN_LOSS& Section() const { return m_section; }

    QLineEdit* EditLapDistanceChannel;
    QPushButton* ButtonSelectLapDistanceChannel;
    QLineEdit* EditRunningLapTimeChannel;
    QPushButton* ButtonSelectRunningLapTimeChannel;
    QCheckBox* CheckBoxRunningDifference;
    QLineEdit* EditRunningDifferenceChannel;
    QPushButton* ButtonSelectRunningDifferenceChannel;
    QCheckBox* CheckBoxFinalDifference;
    QLineEdit* EditFinalDifferenceChannel;
    QPushButton* ButtonSelectFinalDifferenceChannel;
    QCheckBox* CheckBoxEstimatedLapTime;
    QLineEdit* EditEstimatedLapTimeChannel;
    QPushButton* ButtonSelectEstimatedLapTimeChannel;
    QCheckBox* CheckBoxEstimatedLapSpeed;
    QLineEdit* EditEstimatedLapSpeedChannel;
    QPushButton* ButtonSelectEstimatedLapSpeedChannel;
    QCheckBox* CheckBoxReferenceLapTime;
    QLineEdit* EditReferenceLapTimeChannel;
    QPushButton* ButtonSelectReferenceLapTimeChannel;
    QRadioButton* RadioButtonPositiveAhead;
    QRadioButton* RadioButtonNegativeAhead;
    QCheckBox* CheckBoxAutoRefLapUpdate;
    QCheckBox* CheckBoxLapTimeReset;
    QLineEdit* EditResetReferenceLapChannel;
    QPushButton* ButtonResetReferenceLapChannel;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    // Sends an OK request from the base class down the same path as the OK button.
    void OkRequested() override { ButtonOkClick(); }

private:
    // One channel field with the record's channel it shows.
    struct Row {
        // A pointer, not a copy of the number: a write through it changes the channel itself, and
        // its target must outlive the row.
        std::int16_t* Channel;
        const char* Name; // outputs: the name in messages
        std::int16_t Offered;
        std::int16_t Category;
        bool Output;
        bool NeedsInputs;
        QLineEdit* Field;
        QPushButton* Select;
        QCheckBox* Box;
    };

    void FormCreate();
    Row* RowOf(const QObject* control);
    void OfferDefaultOutput(Row& row);
    void RefreshChannelNames();
    void UpdateEnables();
    bool InputsNeeded() const;
    bool Ask(const std::string& text);
    bool OutputMissing(const Row& row, const char* name);
    bool InputsMissing(const Row& row, const std::string& name);
    bool NotGenerated(const Row& row, const char* name);

    // Must stay valid for as long as the dialog uses it, since the dialog does not delete it.
    CDeviceConfig* m_config; // not owned
    LAP_GAIN_LOSS m_section {};
    Row m_rows[8];
};
