#pragma once

#include "channels/units/display_units.h"
#include "setup/pid/pid_records.h"

#include <QWidget>

class CDeviceConfig;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// One term of a PID controller: its multiplier, limits, output channel and
// activation channel, edited in a copy that the editor takes on storing.
class TFramePIDComponent : public QWidget {
    Q_OBJECT
public:
    TFramePIDComponent(QWidget* parent, const char* name);

    void SetDocument(CDeviceConfig* config) { m_config = config; }
    void LoadTerm(const PID_COMPONENT& term);
    void SetOutputUnits(const DisplayUnits& units, bool known);
    // The full check (unless the caller has just run it), then the copy out;
    // false, storing nothing, on a failure.
    bool StoreTerm(PID_COMPONENT& term, bool check = true);
    // One edit's range check, or the full term check with none.
    bool CheckEdit(QLineEdit* edit);
    void RefreshNames();

    void CheckedChanged();
    void ButtonSelectMultiplierChannelClick();
    void ButtonSelectRunChannelClick();
    void ButtonSelectOutputChannelClick();
    void CheckBoxOutputChannelClick();
    void CheckBoxRunChannelClick();

    // Runs after a channel choice or a changed dictionary.
    std::function<void()> OnRefresh;

    QRadioButton* RadioButtonMultiplierConstant;
    QLineEdit* EditMultiplierConstant;
    QRadioButton* RadioButtonMultiplierChannel;
    QLineEdit* EditMultiplierChannel;
    QPushButton* ButtonSelectMultiplierChannel;
    QCheckBox* CheckBoxLimits;
    QLabel* LabelLimitMinimum;
    QLineEdit* EditLimitMinimum;
    QLabel* LabelLimitMinimumUnits;
    QLabel* LabelLimitMaximum;
    QLineEdit* EditLimitMaximum;
    QLabel* LabelLimitMaximumUnits;
    QCheckBox* CheckBoxOutputChannel;
    QLineEdit* EditOutputChannel;
    QPushButton* ButtonSelectOutputChannel;
    QCheckBox* CheckBoxRunChannel;
    QLineEdit* EditRunChannel;
    QPushButton* ButtonSelectRunChannel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyEnableRules();
    bool Ask(const QString& question, QWidget* focus);
    bool Refuse(const QString& text, QWidget* focus);
    bool IsGenerated(std::int16_t id) const;

    CDeviceConfig* m_config = nullptr; // not owned
    PID_COMPONENT m_term {};
    DisplayUnits m_units;
    bool m_unitsKnown = false;
};

// The multiplier's units: no units, two decimal places.
const DisplayUnits& PidMultiplierUnits();
