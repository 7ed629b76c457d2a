#include "tests/device/test_document.h"

#include "channels/dictionary/filer_messages.h"

namespace pintest {

namespace {

bool AlwaysQuiet()
{
    return true;
}

void DropMessage(const QString&) {}

// The process-wide dictionary the document's filer sits on is built on first
// use; without a master file it would ask the user, so it is told not to.
std::int32_t WithQuietFilers(std::int32_t familyIndex)
{
    SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
    return familyIndex;
}

} // namespace

CTestDocument::CTestDocument(std::int32_t familyIndex)
    : CDeviceConfig(WithQuietFilers(familyIndex), nullptr, nullptr), m_image(kImageSize, 0)
{
}

CTestDocument::CTestDocument(const CTestDocument& other) : CDeviceConfig(other), m_image(other.m_image) {}

std::unique_ptr<CDeviceConfig> CTestDocument::Clone() const
{
    return std::make_unique<CTestDocument>(*this);
}

std::unique_ptr<CDeviceConfig> CTestDocument::CreateNew() const
{
    return std::make_unique<CTestDocument>();
}

bool CTestDocument::IsEqual(const CDeviceConfig& other) const
{
    return &other == this;
}

namespace {

class CTestChanDescList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override
    {
        return std::make_unique<CTestChanDescList>();
    }
};

} // namespace

void CTestDocument::BuildChanDescList()
{
    ++BuildCount;
    auto list = std::make_unique<CTestChanDescList>();
    list->SetImage(m_image.data(), m_image.size());
    list->GetDescs().emplace_back(list.get(), 100, 102);
    SetChanDescList(std::move(list));
}

} // namespace pintest
