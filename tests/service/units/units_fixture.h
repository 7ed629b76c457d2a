#pragma once

#include "service/common/text_conversion.h"
#include "service/context/app_context.h"
#include "service/units/quantity_mgr.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace unitstest {

// A message sink that keeps what it is told.
class RecordingSink final : public qrn::CRefCounted<qrn::IMessageSink> {
public:
    static RecordingSink* Create() { return new RecordingSink; }

    void ReportMessage(std::int32_t level, const std::wstring& text) override
    {
        std::lock_guard guard(m_lock);
        m_messages.emplace_back(level, text);
    }
    std::vector<std::pair<std::int32_t, std::wstring>> Messages()
    {
        std::lock_guard guard(m_lock);
        return m_messages;
    }

private:
    RecordingSink() = default;

    std::mutex m_lock;
    std::vector<std::pair<std::int32_t, std::wstring>> m_messages;
};

// A manager the test owns, and a message sink in the context while it runs.
class UnitsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sink = qrn::CRef<RecordingSink>(RecordingSink::Create());
        qrn::GetAppContext()->SetMessageSink(m_sink.Get());
        m_manager = qrn::CQuantityMgr::Create();
    }
    void TearDown() override
    {
        if (m_manager)
            m_manager->Release();
        qrn::GetAppContext()->SetMessageSink(nullptr);
    }

    // The owner lets go early.
    void ReleaseManager() { std::exchange(m_manager, nullptr)->Release(); }

    // A quantity with units of the given names, each of factor 1 and offset 0.
    qrn::IQuantity* AddWithUnits(const std::string& name, const std::vector<std::string>& units,
                                 const std::string& dimensions = "")
    {
        qrn::IQuantity* quantity = m_manager->AddQuantity(name, qrn::FromUtf8(name), dimensions);
        EXPECT_NE(quantity, nullptr) << name;
        for (const std::string& unit : units)
            EXPECT_NE(quantity->CreateUnit(L"", unit, L"", false), nullptr) << unit;
        return quantity;
    }

    qrn::CRef<RecordingSink> m_sink;
    qrn::CQuantityMgr* m_manager = nullptr;
};

} // namespace unitstest
