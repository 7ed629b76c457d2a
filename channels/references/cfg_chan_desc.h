#pragma once

#include "channels/references/image_word.h"

#include <cstdint>
#include <string>

class CCfgChanDescList;

// One place in a configuration image that names a channel: byte offsets into
// the owner's image, never copied values, so it stays right while the image
// is edited.
class CCfgChanDesc {
public:
    // Everything but the owner and the two offsets starts zero, empty or false.
    CCfgChanDesc(CCfgChanDescList* owner, std::int32_t identOffset, std::int32_t indexOffset);
    CCfgChanDesc(const CCfgChanDesc&) = default;
    CCfgChanDesc(CCfgChanDesc&&) noexcept = default;
    // Tell the owners before and after: the one whose list holds this
    // reference must know it changed.
    CCfgChanDesc& operator=(const CCfgChanDesc& other);
    CCfgChanDesc& operator=(CCfgChanDesc&& other) noexcept;

    CCfgChanDescList* GetOwner() const { return m_owner; }

    const std::string& GetDescription() const { return m_description; }
    void SetDescription(const std::string& description) { m_description = description; }

    // The values of the signed channel identifier, the channel index word
    // (X) and the further word at the third offset; 0 for a word outside the
    // image. A reference only reads: writers write at its offsets through
    // the image's write handle.
    std::int16_t GetIdent() const { return WordAt(m_identOffset); }
    std::int16_t GetIndexWord() const { return WordAt(m_indexOffset); }
    std::int16_t GetThirdWord() const { return WordAt(m_thirdOffset); }

    std::int32_t GetIdentOffset() const { return m_identOffset; }
    std::int32_t GetIndexOffset() const { return m_indexOffset; }
    std::int32_t GetThirdOffset() const { return m_thirdOffset; }
    std::int32_t GetSuppressOffset() const { return m_suppressOffset; }
    std::int32_t GetQualifierOffset() const { return m_qualifierOffset; }
    std::int32_t GetEnableOffset() const { return m_enableOffset; }
    void SetThirdOffset(std::int32_t offset) { m_thirdOffset = offset; }
    // A non-zero word there makes an output reference inactive.
    void SetSuppressOffset(std::int32_t offset);
    void SetQualifierOffset(std::int32_t offset) { m_qualifierOffset = offset; }
    // The reference counts only while the word there equals the expected
    // enable value (two layouts sharing the same bytes).
    // Setters that change what the owner's lookups find tell the owner.
    void SetEnableOffset(std::int32_t offset);

    std::int16_t GetExpectedEnableValue() const { return m_expectedEnableValue; }
    void SetExpectedEnableValue(std::int16_t value);

    // Output: the configuration generates the channel here; input: reads it.
    bool IsOutput() const { return m_output; }
    bool IsInput() const { return !m_output; }
    void SetOutput(bool output);
    // Logged references: the index assignment also keeps the third word.
    bool IsLogged() const { return m_logged; }
    void SetLogged(bool logged) { m_logged = logged; }
    bool IsTelemetry() const { return m_telemetry; }
    void SetTelemetry(bool telemetry) { m_telemetry = telemetry; }

    bool IsEnabled() const;
    // Enabled output with an identifier above 0 whose suppress word, if any, is 0.
    bool IsActiveOutput() const;
    // Enabled input with an identifier above 0.
    bool IsActiveInput() const;

private:
    void NoteEdit() const;
    std::int16_t WordAt(std::int32_t offset) const;

    CCfgChanDescList* m_owner;
    std::string m_description;
    std::int16_t m_expectedEnableValue = 0;
    bool m_output = false;
    bool m_logged = false;
    bool m_telemetry = false;
    std::int32_t m_identOffset;
    std::int32_t m_indexOffset;
    std::int32_t m_thirdOffset = 0;
    std::int32_t m_suppressOffset = 0;
    std::int32_t m_qualifierOffset = 0;
    std::int32_t m_enableOffset = 0;
};
