#pragma once

#include "service/common/thread_id.h"
#include "service/notify/delivery_warning.h"
#include "service/notify/notifier.h"
#include "service/notify/notifier_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qrntest {

// Every notification an observer got: the subject, the bits, the thread.
class CRecordingObserver : public qrn::IObserver {
public:
    struct Delivery {
        qrn::ISubject* subject;
        std::uint32_t bits;
        std::uint32_t thread;
    };
    void OnNotify(qrn::ISubject* subject, std::uint32_t bits) override
    {
        {
            std::lock_guard guard(m_lock);
            m_deliveries.push_back({subject, bits, qrn::CurrentThreadId()});
        }
        if (onNotify)
            onNotify(subject, bits);
    }
    std::vector<Delivery> Deliveries()
    {
        std::lock_guard guard(m_lock);
        return m_deliveries;
    }
    std::vector<std::uint32_t> Bits()
    {
        std::vector<std::uint32_t> bits;
        for (const Delivery& delivery : Deliveries())
            bits.push_back(delivery.bits);
        return bits;
    }
    std::function<void(qrn::ISubject*, std::uint32_t)> onNotify;

private:
    std::mutex m_lock;
    std::vector<Delivery> m_deliveries;
};

// A subject of the test's own over a hub it owns.
class CTestSubject : public qrn::CSubject {
public:
    explicit CTestSubject(qrn::INotifier* notifier) : m_notifier(notifier) {}
    std::int32_t GetSubjectKind() override { return 1; }
    qrn::INotifier* GetNotifier() override { return m_notifier; }

private:
    qrn::INotifier* m_notifier;
};

// The notifier window lives on the thread that first asks for it, which must
// run an event loop: the tests' main thread.
inline void MakeNotifierWindowHere()
{
    qrn::GetNotifierWindow();
}

// Runs the function on a thread of its own and waits for it.
inline std::uint32_t OnOtherThread(const std::function<void()>& function)
{
    std::uint32_t id = 0;
    std::thread thread([&] {
        id = qrn::CurrentThreadId();
        function();
    });
    thread.join();
    return id;
}

// Counts the delivery warnings instead of showing them.
class WarningCounter {
public:
    WarningCounter()
    {
        qrn::SetDeliveryWarningPrompt([this](const std::wstring& text, const std::wstring& caption) {
            std::lock_guard guard(m_lock);
            m_warnings.push_back(caption + L": " + text);
        });
    }
    ~WarningCounter() { qrn::SetDeliveryWarningPrompt({}); }
    std::vector<std::wstring> Warnings()
    {
        std::lock_guard guard(m_lock);
        return m_warnings;
    }

private:
    std::mutex m_lock;
    std::vector<std::wstring> m_warnings;
};

} // namespace qrntest
