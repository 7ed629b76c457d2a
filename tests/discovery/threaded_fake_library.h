#pragma once

// The discovery library for the cache's tests: every call is recorded with
// the thread that made it, the device list may change under the worker, and
// the making of the object can be held back.

#include "discovery/library_discovery_manager.h"
#include "discovery/quarn_discovery.h"
#include "tests/discovery/fake_device.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace discoverytest {

struct LibraryCall {
    std::string what;
    std::thread::id thread;
};

// Counts its own references only; devices it hands out are FakeDevice.
class ThreadedLibraryObject final : public IDiscovery {
public:
    std::int32_t QueryInterface(const char*, void** out) override
    {
        *out = nullptr;
        return kQrnNoInterface;
    }
    unsigned long AddRef() override { return ++references; }
    unsigned long Release() override { return --references; }
    std::int32_t SetEventSink(IDiscoveryEvents* events) override
    {
        std::lock_guard<std::mutex> hold(lock);
        sink = events;
        RecordLocked(events ? "sink" : "sink none");
        return kQrnOk;
    }
    std::int32_t Reserved() override { return kQrnFail; }
    std::int32_t AddServiceType(const char* type) override
    {
        Record(std::string("add ") + type);
        return 1;
    }
    std::int32_t RemoveServiceType(const char* type) override
    {
        Record(std::string("remove ") + type);
        return 1;
    }
    std::int32_t GetDevices(IQrnDiscoveryServiceDevice** array, std::int32_t capacity) override
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!array || capacity == 0) {
            RecordLocked("count");
            return static_cast<std::int32_t>(devices.size());
        }
        RecordLocked("list");
        std::int32_t n = 0;
        for (const FakeDeviceData& data : devices) {
            if (n == capacity)
                break;
            array[n++] = new FakeDevice(data);
        }
        return n;
    }
    std::int32_t GetServiceDevices(const char* type, IQrnDiscoveryServiceDevice** array, std::int32_t capacity) override
    {
        std::lock_guard<std::mutex> hold(lock);
        RecordLocked(std::string("service devices ") + type);
        std::int32_t n = 0;
        for (const FakeDeviceData& data : devices) {
            if (data.type != type)
                continue;
            if (array && capacity > 0) {
                if (n == capacity)
                    break;
                array[n] = new FakeDevice(data);
            }
            ++n;
        }
        return n;
    }
    std::int32_t GetDevice(const char* type, const char* name, IQrnDiscoveryServiceDevice** out) override
    {
        std::lock_guard<std::mutex> hold(lock);
        RecordLocked(std::string("device ") + type + " " + name);
        *out = nullptr;
        for (const FakeDeviceData& data : devices) {
            if (data.type == type && data.name == name) {
                *out = new FakeDevice(data);
                return 1;
            }
        }
        return 0;
    }
    std::int32_t Resolve(const char* type, const char* name) override
    {
        Record(std::string("resolve ") + type + " " + name);
        return kQrnOk;
    }

    void Record(const std::string& what)
    {
        std::lock_guard<std::mutex> hold(lock);
        RecordLocked(what);
    }
    // Every recorded call's text, in order.
    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::string> texts;
        for (const LibraryCall& call : calls)
            texts.push_back(call.what);
        return texts;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> hold(lock);
        std::vector<std::thread::id> threads;
        for (const LibraryCall& call : calls)
            threads.push_back(call.thread);
        return threads;
    }
    bool WaitForCall(const std::string& what, std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, bound, [&] {
            return std::any_of(calls.begin(), calls.end(), [&](const LibraryCall& call) { return call.what == what; });
        });
    }
    void SetDevices(std::vector<FakeDeviceData> list)
    {
        std::lock_guard<std::mutex> hold(lock);
        devices = std::move(list);
    }
    IDiscoveryEvents* Sink()
    {
        std::lock_guard<std::mutex> hold(lock);
        return sink;
    }

    std::atomic<long> references{1};

private:
    void RecordLocked(const std::string& what)
    {
        calls.push_back({what, std::this_thread::get_id()});
        changed.notify_all();
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<LibraryCall> calls;
    std::vector<FakeDeviceData> devices;
    IDiscoveryEvents* sink = nullptr;
};

// The entry points over one object per test; Create waits while held.
struct ThreadedLibrary {
    struct State {
        std::mutex lock;
        std::condition_variable opened;
        bool held = false;
        ThreadedLibraryObject* object = nullptr;
        std::vector<LibraryCall> calls;
    };
    static State& Shared()
    {
        static State state;
        return state;
    }
    static void Hold(bool held)
    {
        State& state = Shared();
        {
            std::lock_guard<std::mutex> hold(state.lock);
            state.held = held;
        }
        state.opened.notify_all();
    }
    static int Create(IDiscovery** out)
    {
        State& state = Shared();
        std::unique_lock<std::mutex> hold(state.lock);
        state.calls.push_back({"create", std::this_thread::get_id()});
        state.opened.wait_for(hold, std::chrono::seconds(20), [&] { return !state.held; });
        *out = state.object;
        return state.object ? 1 : 0;
    }
    static void Destroy(IDiscovery**)
    {
        State& state = Shared();
        std::lock_guard<std::mutex> hold(state.lock);
        state.calls.push_back({"destroy", std::this_thread::get_id()});
    }
    static int IPv6Check(const wchar_t*) { return 1; }
    static std::vector<std::string> EntryCalls()
    {
        State& state = Shared();
        std::lock_guard<std::mutex> hold(state.lock);
        std::vector<std::string> texts;
        for (const LibraryCall& call : state.calls)
            texts.push_back(call.what);
        return texts;
    }
    static std::vector<std::thread::id> EntryThreads()
    {
        State& state = Shared();
        std::lock_guard<std::mutex> hold(state.lock);
        std::vector<std::thread::id> threads;
        for (const LibraryCall& call : state.calls)
            threads.push_back(call.thread);
        return threads;
    }
    static void Reset(ThreadedLibraryObject* object)
    {
        State& state = Shared();
        std::lock_guard<std::mutex> hold(state.lock);
        state.object = object;
        state.held = false;
        state.calls.clear();
    }
    static DiscoveryLibrary Entries()
    {
        DiscoveryLibrary library;
        library.Create = &Create;
        library.Destroy = &Destroy;
        library.IPv6Check = &IPv6Check;
        return library;
    }
};

} // namespace discoverytest
