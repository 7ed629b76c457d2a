#pragma once

// A configuration file layer over the real file system whose n-th changing
// operation goes wrong, for the tests of every save that goes through one.
#include "config/config_file_layer.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace configtest {

// The real file system, with the n-th changing operation (create, write,
// sync, close, rename, remove, read-only change, folder sync) going
// wrong: it fails, or the process dies there at once as in a crash. A
// failing or dying write puts half its bytes on disk first, as a full disk
// or a crash in the middle would.
class CFailingLayer : public CConfigFileLayer {
public:
    enum class Fault { Fail, Die };

    explicit CFailingLayer(int failAt, Fault fault = Fault::Fail) : m_failAt(failAt), m_fault(fault) {}

    bool Triggered() const { return m_triggered; }
    int Writes() const { return m_writes; }

    bool Exists(const std::string& path) override { return Real().Exists(path); }
    int Permissions(const std::string& path) override { return Real().Permissions(path); }

    std::unique_ptr<IConfigWriteFile> Create(const std::string& path, int permissions) override
    {
        if (Fail()) {
            errno = ENOSPC;
            return nullptr;
        }
        std::unique_ptr<IConfigWriteFile> file = Real().Create(path, permissions);
        return file ? std::make_unique<CFile>(*this, std::move(file)) : nullptr;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        return !Fail() && Real().Rename(from, to);
    }
    bool RenameNew(const std::string& from, const std::string& to) override
    {
        return !Fail() && Real().RenameNew(from, to);
    }
    bool Remove(const std::string& path) override { return !Fail() && Real().Remove(path); }
    bool SetReadOnly(const std::string& path, bool readOnly) override
    {
        return !Fail() && Real().SetReadOnly(path, readOnly);
    }
    bool SyncFolder(const std::string& folder) override { return !Fail() && Real().SyncFolder(folder); }

private:
    class CFile : public IConfigWriteFile {
    public:
        CFile(CFailingLayer& layer, std::unique_ptr<IConfigWriteFile> real)
            : m_layer(layer), m_real(std::move(real))
        {
        }
        bool Write(const void* data, std::size_t count) override
        {
            ++m_layer.m_writes;
            if (m_layer.Fail([&] { m_real->Write(data, count / 2); })) {
                return false;
            }
            return m_real->Write(data, count);
        }
        bool Sync() override { return !m_layer.Fail() && m_real->Sync(); }
        bool Close() override { return !m_layer.Fail() && m_real->Close(); }

    private:
        CFailingLayer& m_layer;
        std::unique_ptr<IConfigWriteFile> m_real;
    };

    static CConfigFileLayer& Real() { return SystemConfigFileLayer(); }

    // True when this operation is the one to fail; a dying operation ends
    // the process after what was done.
    bool Fail(const std::function<void()>& partly = nullptr)
    {
        if (++m_count != m_failAt)
            return false;
        m_triggered = true;
        if (partly)
            partly();
        if (m_fault == Fault::Die)
            _exit(kDied);
        return true;
    }

public:
    static constexpr int kDied = 3;

private:
    int m_failAt;
    Fault m_fault;
    int m_count = 0;
    int m_writes = 0;
    bool m_triggered = false;
};

} // namespace configtest
