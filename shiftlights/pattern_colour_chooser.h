#pragma once

#include "shiftlights/light_shape.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TUpDown;

namespace YRKPattern {

struct PatternColour {
    std::uint32_t Colour;
    const char* Name;
};

// The colours a pattern offers, in list order; "Black (Off)" has red, green
// and blue 1 because a stored 0 means no colour.
extern const std::array<PatternColour, 9> PatternColours;
constexpr std::uint32_t kBlackOff = 0x00010101;
constexpr std::uint32_t kRed = 0xFFFF0000;

// The first entry with the colour's red, green and blue; else the fallback's,
// else red.
int FindColourIndex(std::uint32_t colour, std::uint32_t fallback);

// One row of a pattern window's controls in light order: bit i of a light
// mask is control i. Holds the controls, owns none.
template <class Control> class CControlGroup {
public:
    virtual ~CControlGroup() = default;

    void Add(Control* control) { m_controls.push_back(control); }
    std::size_t Size() const { return m_controls.size(); }
    Control* At(std::size_t i) const { return m_controls[i]; }
    const std::vector<Control*>& Controls() const { return m_controls; }

    void EnableAll(bool flag)
    {
        for (Control* control : m_controls)
            control->setEnabled(flag);
    }

    // Combo boxes.
    void RefreshAll();
    void AddColourItems();
    void EnableByMask(std::uint64_t mask);
    // Combo boxes and check boxes.
    void SetMask(std::uint64_t mask);
    std::uint16_t GetMask() const;

private:
    std::vector<Control*> m_controls;
};

template <> void CControlGroup<QComboBox>::RefreshAll();
template <> void CControlGroup<QComboBox>::AddColourItems();
template <> void CControlGroup<QComboBox>::EnableByMask(std::uint64_t mask);
template <> void CControlGroup<QComboBox>::SetMask(std::uint64_t mask);
template <> std::uint16_t CControlGroup<QComboBox>::GetMask() const;
template <> void CControlGroup<QCheckBox>::SetMask(std::uint64_t mask);
template <> std::uint16_t CControlGroup<QCheckBox>::GetMask() const;

// The seven controls that edit one pattern colour, and the conversion between
// them and an ARGB colour whose top byte is the brightness.
class CColourController {
public:
    CColourController(QLabel* captionLabel, QLabel* brightnessLabel, QLabel* percentLabel,
                      TLightShape* swatch, QComboBox* colourList, QLineEdit* brightnessEdit,
                      TUpDown* brightnessUpDown);
    CColourController(const CColourController&) = delete;
    CColourController& operator=(const CColourController&) = delete;

    // A colour of 0 shows the fallback.
    void SetColour(std::uint32_t colour, std::uint32_t fallback);
    std::uint32_t GetColour() const;
    // Limits the edit to 0..100 and writes the limit back. Text that is no
    // number gives false, is kept, and counts as 100 %.
    bool ValidateBrightness(bool showMessage, std::uint32_t* brightness) const;
    void Refresh();
    void SetEnabled(bool flag);
    bool Enabled() const { return m_enabled; }

    QLineEdit* BrightnessEdit() const { return m_brightnessEdit; }

    // The chooser that owns a brightness edit, through the edit's tag.
    static CColourController* FromEdit(const QLineEdit* edit);

private:
    QLabel* m_captionLabel;
    QLabel* m_brightnessLabel;
    QLabel* m_percentLabel;
    TLightShape* m_swatch;
    QComboBox* m_colourList;
    QLineEdit* m_brightnessEdit;
    TUpDown* m_brightnessUpDown;
    CControlGroup<QWidget> m_controls;
    bool m_enabled = true;
};

} // namespace YRKPattern
