/*
 * Implements the concrete output modes, each with its own number, copy, comparison, description,
 * editor and archive form. Duty and frequency are the building blocks: light and on/off extend the
 * duty mode, the combined mode joins both, and video sync and timed events stand directly on the
 * common base. Fields reach the 40-byte record at fixed offsets and the archive in a fixed order,
 * so each Load has to read exactly what its Save wrote. A new field must be added to the copy
 * constructor, the comparison and both archive methods together.
 */
#include "setup/outputs/auxiliary_modes.h"

#include "foundation/stream_io.h"
#include "setup/outputs/aux_output_editors.h"

#include <cstdio>

namespace {

// Only the ID decides: ID 5 with X 0 and ID 5 with X 100 count as the same channel, so a change of
// X alone does not make two modes unequal.
bool SameChannel(const CHANX& a, const CHANX& b)
{
    return a.ID == b.ID;
}

} // namespace

// ---- duty cycle

CDutyAuxiliaryMode::CDutyAuxiliaryMode()
{
    // In a class derived from this one the 3 is only temporary, because the derived constructor's
    // body runs later and sets its own number, such as 2 for light.
    SetMode(3);
}

CDutyAuxiliaryMode::CDutyAuxiliaryMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(3);
}

// IAuxiliaryMode is built afresh instead of copied, which is how the copy comes by its own id. The
// fields are listed by hand; one left out would keep its initial value in every clone, including
// the backup that the settings window restores on Cancel.
CDutyAuxiliaryMode::CDutyAuxiliaryMode(const CDutyAuxiliaryMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), IDutyAuxiliaryMode(), m_dutyChannel(other.m_dutyChannel),
      m_valueAt100(other.m_valueAt100), m_valueAt0(other.m_valueAt0), m_fixedFrequency(other.m_fixedFrequency)
{
}

// The copy constructor takes over the original's pin, so the requested one is set afterwards. The
// caller owns the result. Derived modes need their own override, since this one would turn a light
// mode into a plain duty mode.
IAuxiliaryMode* CDutyAuxiliaryMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CDutyAuxiliaryMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

// The cast fails for null and for unrelated classes, but succeeds for light, on/off and combined
// modes. The mode number checked by the base tells those apart: a light mode (2) never equals a
// duty mode (3). The base is called by its qualified name because a virtual call would come back
// to the override and recurse.
bool CDutyAuxiliaryMode::DutyPartEquals(const IAuxiliaryMode* other) const
{
    const auto* duty = dynamic_cast<const CDutyAuxiliaryMode*>(other);
    return duty && CAuxiliaryModeBase::IsEqual(other) && SameChannel(m_dutyChannel, duty->m_dutyChannel)
        && m_valueAt100 == duty->m_valueAt100 && m_valueAt0 == duty->m_valueAt0
        && m_fixedFrequency == duty->m_fixedFrequency;
}

bool CDutyAuxiliaryMode::IsEqual(const IAuxiliaryMode* other) const
{
    return other == static_cast<const IAuxiliaryMode*>(this) || DutyPartEquals(other);
}

// Empty while no duty channel is chosen, even if a fixed frequency is set.
std::string CDutyAuxiliaryMode::GetDescription() const
{
    if (m_dutyChannel.ID <= 0)
        return {};
    return "duty = " + ChannelName(m_dutyChannel.ID) + ", freq = "
        + AuxFrequencyUnits().Raw16ToText(m_fixedFrequency, true);
}

// The editor is given this very object, so it must be gone before the mode is destroyed.
std::unique_ptr<CAuxOutputModeEditorForm> CDutyAuxiliaryMode::Edit(QWidget* owner, bool* modified)
{
    return MakeDutyEditor(*this, owner, modified);
}

// Fills bytes 0 to 7 and 18 to 19 besides the common 20 to 23, and leaves 8 to 17 to the frequency
// part. A value of 1000 (0x03E8) at offset 4 is stored as E8 in byte 4 and 03 in byte 5.
void CDutyAuxiliaryMode::WriteDutyPart(std::span<std::uint8_t, 40> record) const
{
    CAuxiliaryModeBase::WriteOutputRecord(record);
    PutChannel(record, 0, m_dutyChannel);
    PutInt16(record, 4, m_valueAt100);
    PutInt16(record, 6, m_valueAt0);
    PutInt16(record, 18, m_fixedFrequency);
}

void CDutyAuxiliaryMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    WriteDutyPart(record);
}

// Also the first part of the light, on/off and combined archive forms, so a change here alters
// those as well.
void CDutyAuxiliaryMode::SaveDutyBody(std::ostream& stream)
{
    SaveHead(stream);
    SaveChannel(stream, m_dutyChannel);
    WriteStreamShort(stream, m_valueAt100);
    WriteStreamShort(stream, m_valueAt0);
    WriteStreamShort(stream, m_fixedFrequency);
}

// Nothing in the stream names the fields. Reading them in another order would put values into the
// wrong members without an error.
void CDutyAuxiliaryMode::LoadDutyBody(std::istream& stream)
{
    LoadHead(stream);
    LoadChannel(stream, m_dutyChannel);
    ReadStreamShort(stream, m_valueAt100);
    ReadStreamShort(stream, m_valueAt0);
    ReadStreamShort(stream, m_fixedFrequency);
}

// ---- frequency

CFrequencyAuxiliaryMode::CFrequencyAuxiliaryMode()
{
    SetMode(4);
}

CFrequencyAuxiliaryMode::CFrequencyAuxiliaryMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(4);
}

CFrequencyAuxiliaryMode::CFrequencyAuxiliaryMode(const CFrequencyAuxiliaryMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), IFrequencyAuxiliaryMode(), m_freqChannel(other.m_freqChannel),
      m_valueAt1000(other.m_valueAt1000), m_valueAt0(other.m_valueAt0), m_fixedDuty(other.m_fixedDuty)
{
}

IAuxiliaryMode* CFrequencyAuxiliaryMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CFrequencyAuxiliaryMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

// A combined mode passes the cast too; its number 5 against 4 keeps it from equalling a plain
// frequency mode.
bool CFrequencyAuxiliaryMode::FrequencyPartEquals(const IAuxiliaryMode* other) const
{
    const auto* freq = dynamic_cast<const CFrequencyAuxiliaryMode*>(other);
    return freq && CAuxiliaryModeBase::IsEqual(other) && SameChannel(m_freqChannel, freq->m_freqChannel)
        && m_valueAt1000 == freq->m_valueAt1000 && m_valueAt0 == freq->m_valueAt0 && m_fixedDuty == freq->m_fixedDuty;
}

bool CFrequencyAuxiliaryMode::IsEqual(const IAuxiliaryMode* other) const
{
    return other == static_cast<const IAuxiliaryMode*>(this) || FrequencyPartEquals(other);
}

// The mirror of the duty text: the frequency comes from a channel and the duty is the fixed value.
std::string CFrequencyAuxiliaryMode::GetDescription() const
{
    if (m_freqChannel.ID <= 0)
        return {};
    return "freq = " + ChannelName(m_freqChannel.ID) + ", duty = " + AuxDutyUnits().Raw16ToText(m_fixedDuty, true);
}

std::unique_ptr<CAuxOutputModeEditorForm> CFrequencyAuxiliaryMode::Edit(QWidget* owner, bool* modified)
{
    return MakeFrequencyEditor(*this, owner, modified);
}

// Fills bytes 8 to 17 besides the common 20 to 23, with the fixed duty at 8 in front of the
// channel at 10. None of the duty part's own bytes are touched.
void CFrequencyAuxiliaryMode::WriteFrequencyPart(std::span<std::uint8_t, 40> record) const
{
    CAuxiliaryModeBase::WriteOutputRecord(record);
    PutChannel(record, 10, m_freqChannel);
    PutInt16(record, 14, m_valueAt1000);
    PutInt16(record, 16, m_valueAt0);
    PutInt16(record, 8, m_fixedDuty);
}

void CFrequencyAuxiliaryMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    WriteFrequencyPart(record);
}

// The archive order differs from the record's: the fixed duty comes last here but has the lowest
// offset there.
void CFrequencyAuxiliaryMode::SaveFrequencyBody(std::ostream& stream)
{
    SaveHead(stream);
    SaveChannel(stream, m_freqChannel);
    WriteStreamShort(stream, m_valueAt1000);
    WriteStreamShort(stream, m_valueAt0);
    WriteStreamShort(stream, m_fixedDuty);
}

void CFrequencyAuxiliaryMode::LoadFrequencyBody(std::istream& stream)
{
    LoadHead(stream);
    LoadChannel(stream, m_freqChannel);
    ReadStreamShort(stream, m_valueAt1000);
    ReadStreamShort(stream, m_valueAt0);
    ReadStreamShort(stream, m_fixedDuty);
}

// ---- duty cycle and frequency

CDutyFrequencyAuxiliaryMode::CDutyFrequencyAuxiliaryMode()
{
    SetMode(5);
}

// The common base is a virtual one, so this most derived constructor hands it the pin. The duty
// and frequency parts run their default constructors, which set 3 and 4 before the body settles on
// 5.
CDutyFrequencyAuxiliaryMode::CDutyFrequencyAuxiliaryMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(5);
}

// Each half copies its own fields. The shared base is copied once, by the initialiser given here;
// those inside the two halves are ignored.
CDutyFrequencyAuxiliaryMode::CDutyFrequencyAuxiliaryMode(const CDutyFrequencyAuxiliaryMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), IDutyAuxiliaryMode(), CDutyAuxiliaryMode(other),
      CFrequencyAuxiliaryMode(other)
{
}

IAuxiliaryMode* CDutyFrequencyAuxiliaryMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CDutyFrequencyAuxiliaryMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

// Both parts must match. Each also compares the mode number, which is redundant but harmless.
bool CDutyFrequencyAuxiliaryMode::IsEqual(const IAuxiliaryMode* other) const
{
    if (other == static_cast<const IAuxiliaryMode*>(this))
        return true;
    return dynamic_cast<const CDutyFrequencyAuxiliaryMode*>(other) && DutyPartEquals(other)
        && FrequencyPartEquals(other);
}

// Needs both channels; with only one chosen the text stays empty.
std::string CDutyFrequencyAuxiliaryMode::GetDescription() const
{
    if (GetDutyChannel().ID <= 0 || GetFreqChannel().ID <= 0)
        return {};
    return "duty = " + ChannelName(GetDutyChannel().ID) + ", freq = " + ChannelName(GetFreqChannel().ID);
}

std::unique_ptr<CAuxOutputModeEditorForm> CDutyFrequencyAuxiliaryMode::Edit(QWidget* owner, bool* modified)
{
    return MakeDutyFrequencyEditor(*this, owner, modified);
}

// The two parts fill separate bytes, so their order does not matter. The mode number and the
// enabled flag are written twice with the same values.
void CDutyFrequencyAuxiliaryMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    WriteDutyPart(record);
    WriteFrequencyPart(record);
}

// Both bodies begin with SaveHead, so the pin and the mode number appear twice in the stream. Load
// reads them twice to match; dropping one on either side would shift everything after it.
void CDutyFrequencyAuxiliaryMode::Save(std::ostream& stream, int)
{
    SaveDutyBody(stream);
    SaveFrequencyBody(stream);
}

void CDutyFrequencyAuxiliaryMode::Load(std::istream& stream, int)
{
    LoadDutyBody(stream);
    LoadFrequencyBody(stream);
}

// ---- light

CLightAuxiliaryMode::CLightAuxiliaryMode()
{
    SetMode(2);
}

// The pin goes straight to the virtual base, and the duty part is built by its default
// constructor.
CLightAuxiliaryMode::CLightAuxiliaryMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(2);
}

CLightAuxiliaryMode::CLightAuxiliaryMode(const CLightAuxiliaryMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), IDutyAuxiliaryMode(), CDutyAuxiliaryMode(other),
      ILightAuxiliaryMode(), m_brightnessChannel(other.m_brightnessChannel), m_brightness(other.m_brightness)
{
}

IAuxiliaryMode* CLightAuxiliaryMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CLightAuxiliaryMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

bool CLightAuxiliaryMode::IsEqual(const IAuxiliaryMode* other) const
{
    if (other == static_cast<const IAuxiliaryMode*>(this))
        return true;
    const auto* light = dynamic_cast<const CLightAuxiliaryMode*>(other);
    return light && DutyPartEquals(other) && SameChannel(m_brightnessChannel, light->m_brightnessChannel)
        && m_brightness == light->m_brightness;
}

std::string CLightAuxiliaryMode::GetDescription() const
{
    if (GetDutyChannel().ID <= 0)
        return {};
    std::string text = ChannelName(GetDutyChannel().ID) + ", brightness = ";
    // ID 0 stands for a fixed brightness: channel "Lamp" with brightness 40 gives "Lamp,
    // brightness = 40 %".
    if (m_brightnessChannel.ID != 0)
        text += ChannelName(m_brightnessChannel.ID);
    else
        text += std::to_string(m_brightness) + " %";
    return text;
}

std::unique_ptr<CAuxOutputModeEditorForm> CLightAuxiliaryMode::Edit(QWidget* owner, bool* modified)
{
    return MakeLightEditor(*this, owner, modified);
}

// The brightness fields take bytes 24 to 29, directly behind the common fields that end at 23.
void CLightAuxiliaryMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    WriteDutyPart(record);
    PutChannel(record, 24, m_brightnessChannel);
    PutInt16(record, 28, m_brightness);
}

void CLightAuxiliaryMode::Save(std::ostream& stream, int)
{
    SaveDutyBody(stream);
    SaveChannel(stream, m_brightnessChannel);
    WriteStreamShort(stream, m_brightness);
}

// The duty body has to be read first, because the brightness fields follow it in the stream.
void CLightAuxiliaryMode::Load(std::istream& stream, int)
{
    LoadDutyBody(stream);
    LoadChannel(stream, m_brightnessChannel);
    ReadStreamShort(stream, m_brightness);
}

// ---- on/off

CSwitchAuxiliaryMode::CSwitchAuxiliaryMode()
{
    SetMode(1);
}

CSwitchAuxiliaryMode::CSwitchAuxiliaryMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(1);
}

CSwitchAuxiliaryMode::CSwitchAuxiliaryMode(const CSwitchAuxiliaryMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), IDutyAuxiliaryMode(), CDutyAuxiliaryMode(other),
      ISwitchAuxiliaryMode(), m_activeHigh(other.m_activeHigh)
{
}

IAuxiliaryMode* CSwitchAuxiliaryMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CSwitchAuxiliaryMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

bool CSwitchAuxiliaryMode::IsEqual(const IAuxiliaryMode* other) const
{
    if (other == static_cast<const IAuxiliaryMode*>(this))
        return true;
    const auto* on = dynamic_cast<const CSwitchAuxiliaryMode*>(other);
    return on && DutyPartEquals(other) && m_activeHigh == on->m_activeHigh;
}

// Any non-zero flag reads as active high.
std::string CSwitchAuxiliaryMode::GetDescription() const
{
    if (GetDutyChannel().ID <= 0)
        return {};
    return ChannelName(GetDutyChannel().ID) + ", " + (m_activeHigh != 0 ? "active high" : "active low");
}

std::unique_ptr<CAuxOutputModeEditorForm> CSwitchAuxiliaryMode::Edit(QWidget* owner, bool* modified)
{
    return MakeOnOffEditor(*this, owner, modified);
}

// The one-byte flag is widened to 16 bits: a flag of 1 gives byte 30 the value 1 and byte 31 the
// value 0. In the archive it takes a single byte.
void CSwitchAuxiliaryMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    WriteDutyPart(record);
    PutInt16(record, 30, m_activeHigh);
}

void CSwitchAuxiliaryMode::Save(std::ostream& stream, int)
{
    SaveDutyBody(stream);
    WriteStreamUByte(stream, m_activeHigh);
}

void CSwitchAuxiliaryMode::Load(std::istream& stream, int)
{
    LoadDutyBody(stream);
    unsigned char flag = 0;
    ReadStreamUByte(stream, flag);
    m_activeHigh = flag;
}

// ---- video sync

CVideoSyncAuxiliaryMode::CVideoSyncAuxiliaryMode()
{
    SetMode(6);
}

CVideoSyncAuxiliaryMode::CVideoSyncAuxiliaryMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(6);
}

CVideoSyncAuxiliaryMode::CVideoSyncAuxiliaryMode(const CVideoSyncAuxiliaryMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), IVideoSyncAuxiliaryMode(), m_syncChannel(other.m_syncChannel),
      m_frequency(other.m_frequency), m_baudDiv(other.m_baudDiv), m_period(other.m_period)
{
}

IAuxiliaryMode* CVideoSyncAuxiliaryMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CVideoSyncAuxiliaryMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

// The base compares only the mode number, so each field of this mode is checked here.
bool CVideoSyncAuxiliaryMode::IsEqual(const IAuxiliaryMode* other) const
{
    if (other == static_cast<const IAuxiliaryMode*>(this))
        return true;
    const auto* sync = dynamic_cast<const CVideoSyncAuxiliaryMode*>(other);
    return sync && CAuxiliaryModeBase::IsEqual(other) && SameChannel(m_syncChannel, sync->m_syncChannel)
        && m_frequency == sync->m_frequency && m_baudDiv == sync->m_baudDiv && m_period == sync->m_period;
}

std::string CVideoSyncAuxiliaryMode::GetDescription() const
{
    char text[96];
    // The fixed text has 31 characters and each number at most 6, as in -32768, so 49 characters
    // and the terminator fit well within 96. The sync channel is not part of the text.
    std::snprintf(text, sizeof(text), "freq = %hd, baud_div = %hd, period = %hd", m_frequency, m_baudDiv, m_period);
    return text;
}

std::unique_ptr<CAuxOutputModeEditorForm> CVideoSyncAuxiliaryMode::Edit(QWidget* owner, bool* modified)
{
    return MakeVideoSyncEditor(*this, owner, modified);
}

void CVideoSyncAuxiliaryMode::Save(std::ostream& stream, int)
{
    SaveHead(stream);
    SaveChannel(stream, m_syncChannel);
    WriteStreamShort(stream, m_frequency);
    WriteStreamShort(stream, m_baudDiv);
    WriteStreamShort(stream, m_period);
}

// The three shorts have the same type, so only their order tells frequency, divider and period
// apart.
void CVideoSyncAuxiliaryMode::Load(std::istream& stream, int)
{
    LoadHead(stream);
    LoadChannel(stream, m_syncChannel);
    ReadStreamShort(stream, m_frequency);
    ReadStreamShort(stream, m_baudDiv);
    ReadStreamShort(stream, m_period);
}

// ---- timed events

CTimedEventsMode::CTimedEventsMode()
{
    SetMode(7);
}

CTimedEventsMode::CTimedEventsMode(IOutputPin* pin) : CAuxiliaryModeBase(pin)
{
    SetMode(7);
}

// Both channels are copied whole, X included, although IsEqual looks only at their IDs.
CTimedEventsMode::CTimedEventsMode(const CTimedEventsMode& other)
    : IAuxiliaryMode(), CAuxiliaryModeBase(other), ITimedEventsMode(), m_onTime(other.m_onTime),
      m_offTime(other.m_offTime)
{
}

IAuxiliaryMode* CTimedEventsMode::Clone(IOutputPin* pin) const
{
    auto* copy = new CTimedEventsMode(*this);
    copy->SetOutputPin(pin);
    return copy;
}

bool CTimedEventsMode::IsEqual(const IAuxiliaryMode* other) const
{
    if (other == static_cast<const IAuxiliaryMode*>(this))
        return true;
    const auto* timed = dynamic_cast<const CTimedEventsMode*>(other);
    return timed && CAuxiliaryModeBase::IsEqual(other) && SameChannel(m_offTime, timed->m_offTime)
        && SameChannel(m_onTime, timed->m_onTime);
}

// Each channel adds its part only when chosen, so the text is empty when neither is.
std::string CTimedEventsMode::GetDescription() const
{
    std::string text;
    if (m_onTime.ID > 0)
        text += ChannelName(m_onTime.ID) + " On Time";
    if (m_offTime.ID > 0)
        text += ChannelName(m_offTime.ID) + " Off Time";
    return text;
}

std::unique_ptr<CAuxOutputModeEditorForm> CTimedEventsMode::Edit(QWidget* owner, bool* modified)
{
    return MakeTimedEventsEditor(*this, owner, modified);
}

// The on time uses the offset of the frequency channel (10) and the off time that of the duty
// channel (0). A reader of the record needs the mode number at 20 to know which meaning applies.
void CTimedEventsMode::WriteOutputRecord(std::span<std::uint8_t, 40> record) const
{
    CAuxiliaryModeBase::WriteOutputRecord(record);
    PutChannel(record, 10, m_onTime);
    PutChannel(record, 0, m_offTime);
}

// The on time goes first, the reverse of the offsets in the record. Load must keep this order, as
// two swapped channels would load without any sign of trouble.
void CTimedEventsMode::Save(std::ostream& stream, int)
{
    SaveHead(stream);
    SaveChannel(stream, m_onTime);
    SaveChannel(stream, m_offTime);
}

void CTimedEventsMode::Load(std::istream& stream, int)
{
    LoadHead(stream);
    LoadChannel(stream, m_onTime);
    LoadChannel(stream, m_offTime);
}
