#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

class CDisplayModuleComms;
class IProgress;

// The memory areas of the display module.
namespace DisplayModuleArea {
constexpr int Package = 1;
constexpr int FirmwareVersion = 2;
constexpr int DeviceId = 4;
constexpr int SerialId = 5;
constexpr int Command = 6;
constexpr int Script = 7;
constexpr int InstallResult = 8;
} // namespace DisplayModuleArea

// How long the stages of an update take for a package of that many bytes,
// in ms: upload, installation, and the installation's time-out.
struct DisplayModuleEstimates {
    int upload = 0;
    int installation = 0;
    int timeout = 0;
};
DisplayModuleEstimates EstimateDisplayModuleUpdate(std::int64_t packageSize);

// Installs the display module's firmware package over CAN: finds the
// module by passive discovery, stores scripts and the package in its
// memory areas, has it run them and waits for the installation's answer.
class CDisplayModuleFirmwareLoader {
public:
    // A serial number of 0 takes the first module of the type that answers.
    CDisplayModuleFirmwareLoader(std::uint8_t deviceType, int serialNumber);
    ~CDisplayModuleFirmwareLoader();
    CDisplayModuleFirmwareLoader(const CDisplayModuleFirmwareLoader&) = delete;
    CDisplayModuleFirmwareLoader& operator=(const CDisplayModuleFirmwareLoader&) = delete;

    static std::string GetFirmwareFileName();
    // "Display Module Version" without its dots, when "dm.bin" is beside the
    // program; 0 when missing or not a number.
    static std::uint16_t GetAvailableVersion();
    bool ReadFirmwareVersion(std::uint16_t& version);
    bool Upgrade(const std::string& packagePath, IProgress* progress, bool preserve);
    const std::string& GetErrorText() const { return m_errorText; }

    bool Connect(bool quiet);
    bool RunScript(const std::string& text);
    bool UploadFile(const std::string& path, int area);
    bool UploadFirmware(const std::string& path);
    bool WriteCommandWord(std::uint16_t word, int area);
    bool WaitForInstallation(IProgress* progress, const std::string& text, int estimateMs, int stageEnd);

    bool IsConnected() const { return m_comms != nullptr; }

private:
    bool UploadStage(const std::string& path, IProgress* progress, int uploadMs);
    bool ConnectedAndVerified();

    std::unique_ptr<CDisplayModuleComms> m_comms;
    std::string m_errorText;
    std::uint8_t m_deviceType;
    int m_serialNumber;
    // The connection passed the identity check.
    bool m_verified = false;
};

// A worker thread of a loader, started on construction; the creator deletes
// it, which waits for the work to end.
class CFirmwareOperationThread {
public:
    explicit CFirmwareOperationThread(CDisplayModuleFirmwareLoader* loader) : m_loader(loader) {}
    virtual ~CFirmwareOperationThread();
    CFirmwareOperationThread(const CFirmwareOperationThread&) = delete;
    CFirmwareOperationThread& operator=(const CFirmwareOperationThread&) = delete;

    bool IsFinished() const { return m_done.load(); }
    // Polls every 100 ms until the work has ended; its result.
    bool WaitForResult();

protected:
    // Called last by the constructor of the most derived class.
    void Start();
    // Waits for the work to end; every destructor of a class with an Execute calls it.
    void Join();
    virtual bool Execute() = 0;
    CDisplayModuleFirmwareLoader* Loader() const { return m_loader; }

private:
    CDisplayModuleFirmwareLoader* m_loader;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_result{false};
    std::thread m_thread;
};

// Uploads the package on its own thread.
class CUploadFirmwareThread : public CFirmwareOperationThread {
public:
    CUploadFirmwareThread(CDisplayModuleFirmwareLoader* loader, std::string packagePath);
    ~CUploadFirmwareThread() override;

protected:
    bool Execute() override;

private:
    std::string m_packagePath;
};

// Ends one progress stage when it goes out of scope: one step, then 200 ms.
class CProgressSection {
public:
    explicit CProgressSection(IProgress* progress) : m_progress(progress) {}
    ~CProgressSection();
    CProgressSection(const CProgressSection&) = delete;
    CProgressSection& operator=(const CProgressSection&) = delete;

private:
    IProgress* m_progress;
};
