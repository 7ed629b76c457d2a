#pragma once

#include "channels/dictionary/channel_list_entry.h"

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>

class CChannelListFiler;
class QGroupBox;
class QLabel;
class QSpinBox;
class QWidget;
class TStdButton;
class TStdComboBox;
class TStdEdit;

// Edits one channel of the dictionary as one filer layer holds it: name,
// abbreviation, display units and, for user-defined channels, data type and
// decimal places, with the layer below's settings as defaults. OK writes the
// changed record into the filer's list; saving files is the filer owner's
// business. The decimal places count in the selected display units.
class TFormChannelSettings : public QDialog {
    Q_OBJECT
public:
    // The filer is not owned.
    TFormChannelSettings(QWidget* owner, CChannelListFiler* filer, std::int16_t channelId);
    ~TFormChannelSettings() override;

    static constexpr int MaxNameLength = 29;
    static constexpr int MaxAbbreviationLength = 7;
    static constexpr int MinDecimalPlaces = -12;
    static constexpr int MaxDecimalPlaces = 12;

    int HelpContext = 1112;

    QGroupBox* GroupBoxChannelName;
    QLabel* LabelChannelNameCaption;
    TStdEdit* EditChannelName;
    QLabel* LabelAbbreviationCaption;
    TStdEdit* EditChannelAbbreviation;
    TStdButton* ButtonNameDefaults;

    QGroupBox* GroupBoxChannelUnits;
    QLabel* LabelDataType;
    TStdComboBox* ComboBoxType;
    QLabel* LabelDataTypeValue;
    QLabel* LabelBaseUnitsCaption;
    QLabel* LabelBaseUnits;
    QLabel* LabelDecimalPlaces;
    TStdEdit* EditDecimalPlaces;
    QSpinBox* UpDownDecimalPlaces;
    QLabel* LabelBaseResolution;
    QLabel* LabelBaseResolutionValue;
    QLabel* LabelDisplayUnits;
    TStdComboBox* ComboBoxUnits;
    QLabel* LabelResolution;
    QLabel* LabelResolutionValue;
    TStdButton* ButtonUnitDefaults;

    QWidget* ButtonPanel;
    TStdButton* ButtonOK;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;

    QGroupBox* DefaultNameGroupBox;
    QLabel* LabelDefaultNameCaption;
    QLabel* LabelDefaultName;
    QLabel* LabelDefaultAbbrevCaption;
    QLabel* LabelDefaultAbbrev;
    QLabel* LabelDefaultUnitsCaption;
    QLabel* LabelDefaultUnits;

    // The dialog stored a changed record.
    bool Changed = false;

    // The channel's name when the dialog opened; none when it was not found.
    std::optional<std::string> GetOriginalName() const;

    CChannelListFiler* Filer() const { return m_filer; }
    std::int16_t ChannelId() const { return m_channelId; }
    const CHANNEL_LIST_ENTRY& Entry() const { return m_entry; }
    const CHANNEL_LIST_ENTRY& OriginalEntry() const { return m_originalEntry; }
    const CHANNEL_LIST_ENTRY& DefaultEntry() const { return m_defaultEntry; }
    bool Found() const { return m_found; }
    bool HasDefaults() const { return m_hasDefaults; }
    std::int16_t WorkingExponent() const { return m_workingExponent; }

    // Checks one field, or all with none; false after telling the user.
    bool ValidateFields(QWidget* field);

    // Handlers.
    void FormCreate();
    void ComboBoxTypeChange();
    void EditDecimalPlacesChange();
    void ComboBoxUnitsChange();
    void ButtonNameDefaultsClick();
    void ButtonUnitDefaultsClick();
    void ButtonOKClick();
    void ButtonHelpClick();
    // The focus left one of the three edits for the control given.
    void OnControlExit(QWidget* edit, QWidget* nextControl);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    // Rows of the units group, with or without the decimal places row.
    void ArrangeUnitsRows(bool withDecimalPlaces);
    void ShowSelectedTypeName();
    int SelectedType() const;
    int SelectedUnit() const;
    void SetDecimalPlacesText(int decimals);

    CChannelListFiler* m_filer;
    std::int16_t m_channelId;
    CHANNEL_LIST_ENTRY m_entry {};
    CHANNEL_LIST_ENTRY m_originalEntry {};
    CHANNEL_LIST_ENTRY m_defaultEntry {};
    bool m_found = false;
    bool m_hasDefaults = false;
    std::int16_t m_workingExponent = 0;
};
