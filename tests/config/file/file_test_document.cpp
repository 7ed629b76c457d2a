#include "tests/config/file/file_test_document.h"

#include "channels/dictionary/filer_messages.h"
#include "config/file/config_block_io.h"
#include "foundation/crc.h"
#include "foundation/stream_io.h"

#include <sstream>

namespace filertest {

namespace {

bool AlwaysQuiet()
{
    return true;
}

void DropMessage(const QString&) {}

// Called while the arguments of the base constructor are worked out, so the channel filers are
// quiet before any part of the document is built.
std::int32_t WithQuietFilers()
{
    QuietChannelFilers();
    return 2;
}

} // namespace

void QuietChannelFilers()
{
    SetFilerQuietMode(&AlwaysQuiet, &DropMessage);
}

namespace {

class CTestChanDescList : public CCfgChanDescList {
public:
    std::unique_ptr<CCfgChanDescList> CreateEmpty() const override { return std::make_unique<CTestChanDescList>(); }
};

// The name fills bytes 20 to 275, and the last of them stays zero as its end.
constexpr std::int32_t kNameOffset = 20;
constexpr std::int32_t kNameSize = 256;

} // namespace

// The filer is created with this pointer before m_image exists, so its constructor must not ask
// the document for its image.
CFileTestDocument::CFileTestDocument()
    : CDeviceConfig(WithQuietFilers(), nullptr, COwnedPart<CDeviceConfigFiler>(new CFileTestFiler(this))),
      m_image(kImageSize, 0)
{
    m_image[4] = 170;
    UpdateImageCrc();
}

// Copies the image and the text only. The copy has its own filer, and the DBC settings and the
// channel list are not carried over.
std::unique_ptr<CDeviceConfig> CFileTestDocument::Clone() const
{
    auto copy = std::make_unique<CFileTestDocument>();
    copy->m_image = m_image;
    copy->Text = Text;
    return copy;
}

std::unique_ptr<CDeviceConfig> CFileTestDocument::CreateNew() const
{
    return std::make_unique<CFileTestDocument>();
}

bool CFileTestDocument::IsEqual(const CDeviceConfig& other) const
{
    const auto* doc = dynamic_cast<const CFileTestDocument*>(&other);
    return doc && doc->m_image == m_image && doc->Text == Text;
}

std::int16_t CFileTestDocument::GetImageVersion() const
{
    return static_cast<std::int16_t>(m_image[4] | (m_image[5] << 8));
}

// A wrong size or a version outside 170 to 179 is refused before anything is changed.
bool CFileTestDocument::SetImage(const std::uint8_t* data, std::int32_t size, std::int16_t version)
{
    if (size != kImageSize || version / 10 != 17)
        return false;
    // The data may be the document's own buffer, filled in place; assigning a vector from its own
    // range is not allowed.
    if (data != m_image.data())
        m_image.assign(data, data + size);
    // Words such as 173 are brought to 170, and this must happen before the CRC is computed.
    m_image[4] = 170;
    m_image[5] = 0;
    UpdateImageCrc();
    ReportImageWrite();
    return true;
}

std::uint32_t CFileTestDocument::ComputeImageCrc() const
{
    return CalcCrc32(m_image.data() + 4, kImageSize - 4);
}

std::uint32_t CFileTestDocument::GetImageCrc() const
{
    // The top byte is widened to unsigned first, since shifting it as an int could run into the
    // sign bit.
    return m_image[0] | (m_image[1] << 8) | (m_image[2] << 16) | (std::uint32_t(m_image[3]) << 24);
}

void CFileTestDocument::SetImageCrc(std::uint32_t crc)
{
    for (int i = 0; i < 4; ++i)
        m_image[i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

void CFileTestDocument::SetConfigName(const std::string& fileName)
{
    // Without a separator the search gives npos, and adding 1 wraps to 0, so the whole name is
    // kept. "dir/Race 1.K17" becomes "Race 1".
    std::string title = fileName.substr(fileName.find_last_of("/\\") + 1);
    title = title.substr(0, title.rfind('.'));
    // Cleared first, so that a shorter title leaves nothing of a longer one; at most 255 bytes are
    // then copied.
    std::fill(m_image.begin() + kNameOffset, m_image.begin() + kNameOffset + kNameSize, 0);
    std::copy_n(title.begin(), std::min<std::size_t>(title.size(), kNameSize - 1), m_image.begin() + kNameOffset);
    UpdateImageCrc();
}

std::string CFileTestDocument::ConfigName() const
{
    return std::string(reinterpret_cast<const char*>(m_image.data() + kNameOffset));
}

bool CFileTestDocument::ExportDbcFile(const std::string& fileName)
{
    DbcNames.push_back(fileName);
    // The call is counted before the comparison: with DbcFailures at 6, the seventh call is the
    // first to succeed.
    return static_cast<int>(DbcNames.size()) > DbcFailures;
}

void CFileTestDocument::SetReferencedChannel(std::int16_t id)
{
    m_image[kReferenceOffset] = static_cast<std::uint8_t>(id);
    m_image[kReferenceOffset + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(id) >> 8);
    ReportImageWrite();
}

void CFileTestDocument::BuildChanDescList()
{
    auto list = std::make_unique<CTestChanDescList>();
    list->SetImage(m_image.data(), m_image.size());
    // The document refers to one channel only, the id in the two bytes at kReferenceOffset. This
    // is how a save finds out that a renamed channel is in use.
    CCfgChanDesc desc(list.get(), kReferenceOffset, kReferenceOffset + 2);
    desc.SetOutput(true);
    list->GetDescs().push_back(desc);
    SetChanDescList(std::move(list));
}

bool CFileTestFiler::ReadBlock(std::istream& stream, std::int32_t bytesRead, const std::string& tag,
                               std::int32_t tagLength, std::int32_t version, std::int32_t size)
{
    // The base class goes first and may use up the body; only blocks it declines are looked at
    // here. Returning false leaves the skipping to the caller.
    if (CDeviceConfigFiler::ReadBlock(stream, bytesRead, tag, tagLength, version, size))
        return true;
    if (tag != "TESTTXT" || version != 100)
        return false;
    const auto body = ReadConfigBlockBody(stream, size - bytesRead);
    if (body)
        static_cast<CFileTestDocument*>(GetDocument())->Text = *body;
    return true;
}

void CFileTestFiler::WriteBlocks(std::ostream& stream)
{
    CDeviceConfigFiler::WriteBlocks(stream);
    WriteConfigBlock(stream, "TESTTXT", 100, "test", static_cast<CFileTestDocument*>(GetDocument())->Text);
}

void CFileTestFiler::TakeOverLoaded(CDeviceConfig& loaded, const CDeviceConfigFiler& loadedFiler)
{
    CDeviceConfigFiler::TakeOverLoaded(loaded, loadedFiler);
    // A load fills a separate document, so without this line the text that was read would be lost
    // with it.
    static_cast<CFileTestDocument*>(GetDocument())->Text = static_cast<CFileTestDocument&>(loaded).Text;
}

// The length is written as given and never checked against the body, so tests can make
// inconsistent blocks. The header stores it without its own 16 bytes: 1000 is stored as 984.
std::string Block(const std::string& tag, std::int32_t version, std::int32_t length, const std::string& body)
{
    std::ostringstream stream;
    WriteChunkHeader(length - 16, version, tag, stream);
    StreamWriteDescriptionBlock(MakeConfigBlockDescription("block"), stream);
    stream.write(body.data(), static_cast<std::streamsize>(body.size()));
    return stream.str();
}

// The CRC bytes stay zero. The version word goes in with its low byte first: 990 becomes 0xDE,
// 0x03.
std::string TestImage(std::int16_t versionWord, std::uint8_t marker)
{
    std::string image(CFileTestDocument::kImageSize, '\0');
    image[4] = static_cast<char>(versionWord & 0xFF);
    image[5] = static_cast<char>((versionWord >> 8) & 0xFF);
    image[5000] = static_cast<char>(marker);
    return image;
}

namespace {

// Passes calls on to a real file until the chosen write comes up. The count is kept in the layer,
// so it runs on across all files the layer creates, and the layer must outlive them.
class CCountingFile : public IConfigWriteFile {
public:
    CCountingFile(CWriteFailingLayer& layer, std::unique_ptr<IConfigWriteFile> real, int failAt)
        : m_layer(layer), m_real(std::move(real)), m_failAt(failAt)
    {
    }

    bool Write(const void* data, std::size_t count) override
    {
        if (++m_layer.Writes == m_failAt) {
            m_layer.Failed = true;
            // Half of it reaches the disk, as when the disk fills up.
            m_real->Write(data, count / 2);
            return false;
        }
        return m_real->Write(data, count);
    }
    bool Sync() override { return m_real->Sync(); }
    bool Close() override { return m_real->Close(); }

private:
    CWriteFailingLayer& m_layer;
    std::unique_ptr<IConfigWriteFile> m_real;
    int m_failAt;
};

} // namespace

std::unique_ptr<IConfigWriteFile> CWriteFailingLayer::Create(const std::string& path, int permissions)
{
    // A real file is created underneath, so the tests can look at what is left on disk.
    std::unique_ptr<IConfigWriteFile> real = SystemConfigFileLayer().Create(path, permissions);
    if (!real)
        return nullptr;
    return std::make_unique<CCountingFile>(*this, std::move(real), m_failAt);
}

} // namespace filertest
