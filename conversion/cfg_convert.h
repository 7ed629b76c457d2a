#pragma once

#include "conversion/image_moves.h"

#include <cstdint>
#include <memory>
#include <vector>

class CDeviceConfig;

// An object-level conversion that a version step leaves behind, run on the
// loaded configuration document once its upgraded image and file blocks are
// in place.
class CDeviceConfigConversion {
public:
    virtual ~CDeviceConfigConversion() = default;
    virtual bool Convert(CDeviceConfig* config) = 0;
};

using FollowUpConversions = std::vector<std::unique_ptr<CDeviceConfigConversion>>;

// One version step of one family, and the layout of the version it makes.
// Versions here are plain (56); the runner takes and gives stored ones (560).
class ICfgConvert {
public:
    virtual ~ICfgConvert() = default;

    virtual std::int16_t GetToVersion() const = 0;
    virtual std::int16_t GetFromVersion() const = 0;
    virtual std::int32_t GetImageSize() const = 0;
    virtual std::int32_t GetHeaderSize() const = 0;
    virtual std::int32_t GetRS232SectionSize() const = 0;
    virtual std::int32_t GetRS232SectionOffset() const = 0;
    virtual std::int32_t GetCANSectionSize() const = 0;
    virtual std::int32_t GetCANSectionOffset() const = 0;
    // Writes all GetImageSize() bytes of newImage from oldImage, which holds
    // oldSize bytes; false, writing nothing, when storedVersion / 10 is not
    // the from-version or oldImage is too short for it.
    virtual bool Convert(std::uint8_t* newImage, std::int16_t storedVersion, const std::uint8_t* oldImage,
                         std::size_t oldSize) = 0;
    virtual void AddFollowUpConversions(FollowUpConversions&) {}
};

// The layout values of one step, so that a step class states them once.
struct CfgLayout {
    std::int16_t ToVersion;
    std::int16_t FromVersion;
    std::int32_t ImageSize;
    std::int32_t HeaderSize;
    std::int32_t RS232SectionSize;
    std::int32_t RS232SectionOffset;
    std::int32_t CANSectionSize;
    std::int32_t CANSectionOffset;
};

// A step whose layout is a constant table row; Convert checks the version
// and the old image's size, then runs Build.
class CCfgConvertStep : public ICfgConvert {
public:
    // oldImageSize: bytes the step reads of the old image (the size of its
    // from-version's layout).
    CCfgConvertStep(const CfgLayout& layout, std::int32_t oldImageSize) : m_layout(layout), m_oldSize(oldImageSize) {}

    std::int16_t GetToVersion() const override { return m_layout.ToVersion; }
    std::int16_t GetFromVersion() const override { return m_layout.FromVersion; }
    std::int32_t GetImageSize() const override { return m_layout.ImageSize; }
    std::int32_t GetHeaderSize() const override { return m_layout.HeaderSize; }
    std::int32_t GetRS232SectionSize() const override { return m_layout.RS232SectionSize; }
    std::int32_t GetRS232SectionOffset() const override { return m_layout.RS232SectionOffset; }
    std::int32_t GetCANSectionSize() const override { return m_layout.CANSectionSize; }
    std::int32_t GetCANSectionOffset() const override { return m_layout.CANSectionOffset; }
    bool Convert(std::uint8_t* newImage, std::int16_t storedVersion, const std::uint8_t* oldImage,
                 std::size_t oldSize) override;

    std::int32_t GetOldImageSize() const { return m_oldSize; }

protected:
    // Over the zeroed new image (GetImageSize() bytes) and the old one
    // (GetOldImageSize() bytes).
    virtual void Build(CImageMover& mover) = 0;

private:
    CfgLayout m_layout;
    std::int32_t m_oldSize;
};

// A step of another family that works by Base's rules on images of Base's
// layout under its own version numbers; where Base stamps its to-version,
// this one stamps To.
template <class Base, std::int16_t To, std::int16_t From>
class CSameRulesStep : public Base {
public:
    std::int16_t GetToVersion() const override { return To; }
    std::int16_t GetFromVersion() const override { return From; }
};

// A step that only describes its version's layout and converts nothing.
class CCfgLayoutDescriptor : public ICfgConvert {
public:
    explicit CCfgLayoutDescriptor(const CfgLayout& layout) : m_layout(layout) {}

    std::int16_t GetToVersion() const override { return m_layout.ToVersion; }
    std::int16_t GetFromVersion() const override { return m_layout.FromVersion; }
    std::int32_t GetImageSize() const override { return m_layout.ImageSize; }
    std::int32_t GetHeaderSize() const override { return m_layout.HeaderSize; }
    std::int32_t GetRS232SectionSize() const override { return m_layout.RS232SectionSize; }
    std::int32_t GetRS232SectionOffset() const override { return m_layout.RS232SectionOffset; }
    std::int32_t GetCANSectionSize() const override { return m_layout.CANSectionSize; }
    std::int32_t GetCANSectionOffset() const override { return m_layout.CANSectionOffset; }
    bool Convert(std::uint8_t*, std::int16_t, const std::uint8_t*, std::size_t) override { return false; }

private:
    CfgLayout m_layout;
};
