#include "comms/peripheral_comms.h"

CDisplayModuleComms::CDisplayModuleComms(std::unique_ptr<CTransportComms> transport) : CDeviceComms("DM", {})
{
    SetTransport(std::move(transport));
}

CDisplayModuleComms::~CDisplayModuleComms() = default;

CGEXCommsBase::CGEXCommsBase(const std::string& deviceName, std::unique_ptr<CTransportComms> transport)
    : CDeviceComms(deviceName, {})
{
    m_serialNumberBase = 2048;
    SetTransport(std::move(transport));
}

CGEXCommsBase::~CGEXCommsBase() = default;

CGEXComms::CGEXComms(std::unique_ptr<CTransportComms> transport) : CGEXCommsBase("GEX", std::move(transport))
{
    CGEXComms::SetLoaderNames();
}

CGEXComms::~CGEXComms() = default;

void CGEXComms::SetLoaderNames()
{
    m_stayInLoaderText = "GEXSTAY";
    m_loaderName = "GEX LOADER";
}

CZGEXComms::CZGEXComms(std::unique_ptr<CTransportComms> transport) : CGEXCommsBase("ZGEX", std::move(transport))
{
    CZGEXComms::SetLoaderNames();
}

CZGEXComms::~CZGEXComms() = default;

void CZGEXComms::SetLoaderNames()
{
    m_stayInLoaderText = "ZGEXSTAY";
    m_loaderName = "ZGEX LOADER";
}
