/*
 * Converts between a pattern's stored values and the controls that edit them. The CControlGroup
 * specialisations turn a light mask into combo box or check box states and back, bit i standing
 * for control i. CColourController splits an ARGB colour into a list entry and a brightness
 * percentage and joins them again; the list's item data are indexes into PatternColours, so lookup
 * and list share one order. Refresh repaints the swatch from what the controls currently say.
 */
#include "shiftlights/pattern_colour_chooser.h"

#include "foundation/clamped_rounding.h"
#include "foundation/prompt.h"
#include "foundation/vclfunc.h"
#include "shiftlights/light_renderers.h"
#include "shiftlights/up_down.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace YRKPattern {

// Entry 0 is also the default: an unknown fallback in FindColourIndex and an index out of range in
// GetColour both end there, so red has to stay first.
const std::array<PatternColour, 9> PatternColours = {{
    {0xFFFF0000, "Red"},
    {0xFFFFA500, "Orange"},
    {0xFFFFFF00, "Yellow"},
    {0xFF00FF00, "Green"},
    {0xFF0000FF, "Blue"},
    {0xFF00FFFF, "Cyan"},
    {0xFFFF00FF, "Magenta"},
    {0xFFFFFFFF, "White"},
    {kBlackOff, "Black (Off)"},
}};

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFF;
constexpr int kMinBrightness = 0;
constexpr int kMaxBrightness = 100;
constexpr const char* kControllerProperty = "kvrColourController";

int FindExactColourIndex(std::uint32_t colour)
{
    for (std::size_t i = 0; i < PatternColours.size(); ++i) {
        if ((PatternColours[i].Colour & kRgbMask) == (colour & kRgbMask))
            return static_cast<int>(i);
    }
    return -1;
}

constexpr std::uint16_t BitsBelow(std::size_t count)
{
    // Shifting a 32-bit 1 by 32 or more is undefined, so large counts are caught first; a count of
    // 3 gives 0x7.
    return count >= 16 ? 0xFFFF : static_cast<std::uint16_t>((1u << count) - 1);
}

} // namespace

int FindColourIndex(std::uint32_t colour, std::uint32_t fallback)
{
    const int index = FindExactColourIndex(colour);
    if (index >= 0)
        return index;
    return std::max(FindExactColourIndex(fallback), 0);
}

template <> void CControlGroup<QComboBox>::RefreshAll()
{
    for (QComboBox* combo : m_controls)
        combo->update();
}

// The item data is the mask bit itself, and EvaluateLightStates shows Colour1 where the pattern
// bit is set.
template <> void CControlGroup<QComboBox>::AddColourItems()
{
    for (QComboBox* combo : m_controls) {
        combo->addItem(QString(), 1); // drawn as Colour 1
        combo->addItem(QString(), 0); // drawn as Colour 2
    }
}

template <> void CControlGroup<QComboBox>::EnableByMask(std::uint64_t mask)
{
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        m_controls[i]->setEnabled(i < 64 && ((mask >> i) & 1) != 0);
}

template <> void CControlGroup<QComboBox>::SetMask(std::uint64_t mask)
{
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        SelectComboObject(*m_controls[i], i < 64 ? static_cast<std::int32_t>((mask >> i) & 1) : 0);
}

// Disabled combos count as 0, so a mask survives SetMask and GetMask only where its lights are
// enabled: three combos on Colour 1 with the middle one disabled give 0x5.
template <> std::uint16_t CControlGroup<QComboBox>::GetMask() const
{
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(m_controls.size(), 16); ++i) {
        if (m_controls[i]->isEnabled() && GetComboObject(*m_controls[i]) != 0)
            mask |= 1u << i;
    }
    return static_cast<std::uint16_t>(mask & BitsBelow(m_controls.size()));
}

template <> void CControlGroup<QCheckBox>::SetMask(std::uint64_t mask)
{
    // setChecked emits toggled for a box that changes, so connected slots can run while the mask
    // is only partly shown.
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        m_controls[i]->setChecked(i < 64 && ((mask >> i) & 1) != 0);
}

template <> std::uint16_t CControlGroup<QCheckBox>::GetMask() const
{
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(m_controls.size(), 16); ++i) {
        if (m_controls[i]->isEnabled() && m_controls[i]->isChecked())
            mask |= 1u << i;
    }
    return static_cast<std::uint16_t>(mask);
}

CColourController::CColourController(QLabel* captionLabel, QLabel* brightnessLabel, QLabel* percentLabel,
                                     TLightShape* swatch, QComboBox* colourList, QLineEdit* brightnessEdit,
                                     TUpDown* brightnessUpDown)
    : m_captionLabel(captionLabel), m_brightnessLabel(brightnessLabel), m_percentLabel(percentLabel),
      m_swatch(swatch), m_colourList(colourList), m_brightnessEdit(brightnessEdit),
      m_brightnessUpDown(brightnessUpDown)
{
    for (QWidget* control : std::initializer_list<QWidget*>{m_captionLabel, m_brightnessLabel, m_percentLabel,
                                                            m_swatch, m_colourList, m_brightnessEdit,
                                                            m_brightnessUpDown})
        m_controls.Add(control);
    // FromEdit reads this pointer back, so it may be used only while the controller exists.
    m_brightnessEdit->setProperty(kControllerProperty, QVariant::fromValue(static_cast<void*>(this)));
    m_brightnessUpDown->SetAssociate(m_brightnessEdit);
    m_brightnessUpDown->SetRange(kMinBrightness, kMaxBrightness);
    m_brightnessUpDown->SetPosition(kMaxBrightness);
    m_colourList->setMaxVisibleItems(static_cast<int>(PatternColours.size()));
    for (std::size_t i = 0; i < PatternColours.size(); ++i)
        m_colourList->addItem(QString::fromLatin1(PatternColours[i].Name), static_cast<int>(i));
    // Adding to an empty combo box selects the first item, so the selection is cleared after the
    // list is filled.
    m_colourList->setCurrentIndex(-1);
    Refresh();
}

CColourController* CColourController::FromEdit(const QLineEdit* edit)
{
    return edit ? static_cast<CColourController*>(edit->property(kControllerProperty).value<void*>()) : nullptr;
}

void CColourController::SetColour(std::uint32_t colour, std::uint32_t fallback)
{
    if (colour == 0)
        colour = fallback;
    // Black (Off) has a top byte of 0 but is shown as 100 %. Other colours are rounded to whole
    // percent: 0x40 and 0x41 both show 25 and read back as 0x40.
    const int percent = colour == kBlackOff
                            ? kMaxBrightness
                            : static_cast<int>(RoundToNearest((colour >> 24) * 100.0 / 255.0));
    m_brightnessEdit->setText(QString::number(percent));
    m_brightnessUpDown->SetPosition(percent);
    SelectComboObject(*m_colourList, FindColourIndex(colour, kRed));
}

// The result is never 0, which SetColour would take for no colour, because the table's entries all
// have red, green or blue bits set.
std::uint32_t CColourController::GetColour() const
{
    const std::int32_t index = GetComboObject(*m_colourList);
    const std::uint32_t entry =
        PatternColours[index >= 0 && index < static_cast<int>(PatternColours.size()) ? index : 0].Colour;
    std::uint32_t brightness = 0;
    if (!ValidateBrightness(false, &brightness))
        return entry;
    return (entry & kRgbMask) | brightness;
}

bool CColourController::ValidateBrightness(bool showMessage, std::uint32_t* brightness) const
{
    const QString text = m_brightnessEdit->text();
    bool ok = false;
    // A number too large for int fails here like other text, while 150 parses and is cut to 100.
    // GetColour comes through here too, so reading a colour can rewrite the edit.
    int percent = text.trimmed().toInt(&ok, 10);
    if (ok) {
        percent = std::clamp(percent, kMinBrightness, kMaxBrightness);
        m_brightnessEdit->setText(QString::number(percent));
    } else {
        percent = kMaxBrightness;
        if (showMessage) {
            ShowMessageBox(QStringLiteral("'") + text + QStringLiteral("' is not a valid entry for brightness.\n\n") +
                               QStringLiteral("Please enter a value between %1 and %2 to continue.")
                                   .arg(kMinBrightness)
                                   .arg(kMaxBrightness),
                           QStringLiteral("Invalid Brightness"), MB_OK | MB_ICONINFORMATION);
        }
    }
    if (brightness)
        *brightness = static_cast<std::uint32_t>(RoundToNearest(percent * 0.01 * 255)) << 24;
    return ok;
}

void CColourController::Refresh()
{
    m_controls.EnableAll(m_enabled);
    // GetColour validates without a message, so no box appears while the swatch is repainted.
    PaintShapeLight(*m_swatch, GetColour(), m_enabled);
}

void CColourController::SetEnabled(bool flag)
{
    m_enabled = flag;
    Refresh();
}

} // namespace YRKPattern
