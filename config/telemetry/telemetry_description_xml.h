#pragma once

#include "config/telemetry/telemetry2.h"

#include <QByteArray>

#include <cstdint>
#include <string>

class ChannelList;
class IQuarnDevice;
class QXmlStreamWriter;

// Writes the telemetry description: the XML a telemetry receiver decodes the
// logger's transmissions with, named by the MD5 digest of its bytes, with
// the digest and a revision stamped into the image's W5 area.
class CTelemetryDescriptionWriter {
public:
    // The dictionary and root device may be null; the area is the W5 area of
    // the image the description goes with.
    CTelemetryDescriptionWriter(CTelemetry2& telemetry, const ChannelList* dictionary, IQuarnDevice* rootDevice,
                                std::uint8_t* w5Area);

    // The program version written as "Manager Version"; the program's own
    // file version unless set.
    void SetManagerVersion(const std::string& version) { m_managerVersion = version; }

    // The document's bytes; copies the security key into the W5 area when
    // security is on.
    QByteArray BuildDocument(const std::string& deviceVersion);
    // Builds the document, stamps its digest, saves it into the folder under
    // the digest's lowercase hexadecimal digits and counts the revision.
    // False when anything fails; a failure after the digest was stamped
    // leaves the digest and the revision as they are.
    bool Write(const std::string& folder, const std::string& deviceVersion);
    // The name of the file Write saved.
    const std::string& GetFileName() const { return m_fileName; }

private:
    void WriteChannel(QXmlStreamWriter& xml, const CTelemetry2::CChannel& channel, int descriptionId);
    void WriteDetails(QXmlStreamWriter& xml, const std::string& deviceVersion);

    CTelemetry2& m_telemetry;
    const ChannelList* m_dictionary;
    IQuarnDevice* m_rootDevice;
    std::uint8_t* m_w5Area;
    std::string m_managerVersion;
    std::string m_fileName;
};

// The lowercase hexadecimal MD5 digest of the bytes: the description's name.
std::string DescriptionFileName(const QByteArray& bytes);
