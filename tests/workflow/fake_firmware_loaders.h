/*
 * Stands in for the firmware loaders so that update code can run without a device.
 * InstalledLoaders puts three factories into the global services; each loader they give out is a
 * thin forwarder to the one FakeLoader or FakeDisplayModule it holds. A test can therefore set
 * results beforehand and read the recorded calls afterwards, even when the code under test has
 * already destroyed its loader.
 */
#pragma once

// Firmware loaders and a display-module updater in the test's hands,
// installed for a test's lifetime.
#include "workflow/slave_firmware_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace workflowtest {

// A loader whose version prefix is " V"; the HEX file's version is given.
class FakeLoader : public ISlaveFirmwareLoader {
public:
    std::string GetFileName() override { return "gex.hex"; }
    // The path is recorded before OnProgram runs, so the hook can already see it. A wrong flag or
    // number fails the test but does not stop the call, which still returns ProgramResult.
    int Program(const std::string& path, CDeviceComms&, int flag, IProgress*, int number) override
    {
        Programmed.push_back(path);
        if (OnProgram)
            OnProgram();
        EXPECT_EQ(flag, 1);
        EXPECT_EQ(number, 2000);
        return ProgramResult;
    }
    std::string ResultText(int result) override { return "Loader result " + std::to_string(result); }
    // Takes the text between the first " v", in either case, and the next blank. In "Display V2.01
    // ready" the match is at 7 and the blank at 13, so 13 - 7 - 2 = 4 characters from position 9
    // give "2.01". Without a closing blank it answers false and leaves version alone.
    bool FindInText(const std::string& text, std::string& version) override
    {
        std::string lower = text;
        // Lowering keeps the length, so positions found in the copy hold for the original text.
        // The unsigned char parameter matters because tolower is undefined for negative values.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        const auto at = lower.find(" v");
        if (at == std::string::npos)
            return false;
        const auto blank = text.find(' ', at + 2);
        if (blank == std::string::npos)
            return false;
        version = text.substr(at + 2, blank - at - 2);
        return true;
    }
    // Clear FileVersion to play a file without a version; the path is recorded even then.
    bool FindInFile(const std::string& path, std::string& version) override
    {
        FilesRead.push_back(path);
        if (FileVersion.empty())
            return false;
        version = FileVersion;
        return true;
    }

    std::string FileVersion = "2.01";
    int ProgramResult = 0;
    std::vector<std::string> Programmed;
    std::vector<std::string> FilesRead;
    // Runs while the device is being programmed.
    std::function<void()> OnProgram;
};

class FakeDisplayModule : public IDisplayModuleLoader {
public:
    std::string GetFirmwareFileName() override { return FileName; }
    std::uint16_t GetSuppliedVersion() override { return Supplied; }
    // Running is written even when Readable is false, so a caller has to go by the return value.
    bool ReadModuleVersion(std::uint16_t& version) override
    {
        version = Running;
        return Readable;
    }
    bool Upload(const std::string& path, IProgress*, bool keep) override
    {
        Uploads.push_back({path, keep});
        return UploadWorks;
    }
    std::string GetVersionText() override { return "Upload failed."; }

    std::string FileName = "dm.bin";
    // The supplied and running versions start out equal; a test changes one of them to create a
    // difference.
    std::uint16_t Supplied = 120;
    std::uint16_t Running = 120;
    bool Readable = true;
    bool UploadWorks = true;
    std::vector<std::pair<std::string, bool>> Uploads;
};

// The loaders installed for the test; the senders' loaders are the test's.
struct InstalledLoaders {
    // The lambdas hold this, so the object must stay at its address until the destructor puts the
    // previous services back.
    InstalledLoaders()
    {
        SlaveFirmwareServices services;
        services.makeLoader = [this](SlaveLoaderKind kind) {
            Kinds.push_back(kind);
            return std::unique_ptr<ISlaveFirmwareLoader>(new Forward(Loader));
        };
        services.makeDisplayModuleLoader = [this](int code) {
            Codes.push_back(code);
            return std::unique_ptr<IDisplayModuleLoader>(new ForwardDm(Dm));
        };
        // The keep choice is written even when Confirm is false and the update is declined.
        services.askUpdateOptions = [this](bool& keep) {
            keep = KeepChoice;
            return Confirm;
        };
        previous = SetSlaveFirmwareServices(services);
    }
    ~InstalledLoaders() { SetSlaveFirmwareServices(previous); }

    // Callers own and delete the forwarder, while the fake behind the reference lives on in
    // InstalledLoaders, which must outlast every forwarder.
    struct Forward : ISlaveFirmwareLoader {
        explicit Forward(FakeLoader& l) : to(l) {}
        std::string GetFileName() override { return to.GetFileName(); }
        int Program(const std::string& p, CDeviceComms& c, int f, IProgress* g, int n) override
        {
            return to.Program(p, c, f, g, n);
        }
        std::string ResultText(int r) override { return to.ResultText(r); }
        bool FindInText(const std::string& t, std::string& v) override { return to.FindInText(t, v); }
        bool FindInFile(const std::string& p, std::string& v) override { return to.FindInFile(p, v); }
        FakeLoader& to;
    };
    struct ForwardDm : IDisplayModuleLoader {
        explicit ForwardDm(FakeDisplayModule& d) : to(d) {}
        std::string GetFirmwareFileName() override { return to.GetFirmwareFileName(); }
        std::uint16_t GetSuppliedVersion() override { return to.GetSuppliedVersion(); }
        bool ReadModuleVersion(std::uint16_t& v) override { return to.ReadModuleVersion(v); }
        bool Upload(const std::string& p, IProgress* g, bool k) override { return to.Upload(p, g, k); }
        std::string GetVersionText() override { return to.GetVersionText(); }
        FakeDisplayModule& to;
    };

    FakeLoader Loader;
    FakeDisplayModule Dm;
    bool Confirm = true;
    bool KeepChoice = false;
    std::vector<SlaveLoaderKind> Kinds;
    std::vector<int> Codes;
    SlaveFirmwareServices previous;
};

} // namespace workflowtest
