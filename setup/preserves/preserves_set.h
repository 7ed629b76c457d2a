#pragma once

#include "channels/units/display_units.h"
#include "config/document/device_config_t.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CDashComms;
class QLabel;
class QLineEdit;
class QPushButton;
class TListView;

namespace preserves {

// Where a slot's two values lie in the logger's memory area 11.
std::uint32_t Value32Offset(int slot);
std::uint32_t Value16Offset(int slot);
// The value shown for a slot: its 32-bit value unless 0, else its 16-bit one.
std::int32_t SlotValue(std::int32_t value32, std::int16_t value16);
// What a write puts into the 32-bit slot: the value when its magnitude does
// not fit 16 bits, else 0.
std::int32_t StoredValue32(std::int32_t value);

} // namespace preserves

// The preserved channels of the connected logger with the values it holds,
// read from its own configuration; sets one value at a time on the logger.
class TFormPreservesSet : public QDialog {
    Q_OBJECT
public:
    explicit TFormPreservesSet(QWidget* owner);
    ~TFormPreservesSet() override;

    // Reads the logger's configuration and values; posted by the constructor
    // so that it runs once the window shows.
    void LoadFromDevice();
    void ButtonSetClick();
    void ListView1SelectItem();
    void ButtonHelpClick();

    bool ReadPreservedValues(std::array<std::int32_t, 36>& values32, std::array<std::int16_t, 36>& values16);
    bool WritePreservedValue(std::int32_t value, int slot);

    // The configuration read from the logger; null until read.
    CDeviceConfigT<Dev_WFT>* Document() const { return m_document.get(); }
    bool ValuesRead() const { return m_valuesRead; }
    int HelpContext = 1062;

    TListView* ListView1;
    QPushButton* ButtonSet;
    QPushButton* ButtonClose;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FillList();
    int SelectedSlot() const;
    int SlotCount() const;
    void Connect();

    std::unique_ptr<CDeviceConfigT<Dev_WFT>> m_document;
    std::unique_ptr<CDashComms> m_comms;
    bool m_deviceChecked = false;
    std::array<std::int32_t, 36> m_values32 {};
    std::array<std::int16_t, 36> m_values16 {};
    bool m_valuesRead = false;
    std::vector<DisplayUnits> m_units;
};

// Asks for a slot's new initial value, a raw value in the slot's units.
class TFormPreservesSetValue : public QDialog {
    Q_OBJECT
public:
    TFormPreservesSetValue(QWidget* owner, const DisplayUnits& units, std::int32_t& value);

    void ButtonOKClick();

    QLineEdit* EditVal;
    QLabel* LabelUnits;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DisplayUnits m_units;
    std::int32_t& m_value;
};
