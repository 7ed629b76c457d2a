#include "service/context/app_context.h"
#include "service/context/context_settings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <set>
#include <thread>
#include <vector>

using namespace qrn;

namespace {

// Each case starts from a fresh context and leaves none behind.
class AppContextTest : public ::testing::Test {
protected:
    void SetUp() override { ReleaseAppContext(); }
    void TearDown() override { ReleaseAppContext(); }
};

class RecordingListener : public IAppContext::IEvents {
public:
    RecordingListener(std::vector<std::pair<int, std::int32_t>>& calls, int id) : m_calls(calls), m_id(id) {}
    void OnStateChanged(std::int32_t state) override { m_calls.push_back({m_id, state}); }

private:
    std::vector<std::pair<int, std::int32_t>>& m_calls;
    int m_id;
};

class CountedSettings : public ISettingsProvider {
public:
    std::uint32_t AddRef() override { return ++references; }
    std::uint32_t Release() override { return --references; }
    std::string MakeSettingKey(const char* name) override { return std::string("key:") + name; }
    ISettingText* GetTextSetting(const char* name, const std::wstring&) override
    {
        if (std::string(name) != "Quarn.Directories.MiniDumpFolder")
            return nullptr;
        return &text;
    }
    std::int32_t GetIntegerSetting(const char* key, std::int32_t defaultValue) override
    {
        askedKeys.push_back(key);
        return std::string(key) == "key:UDPReceiveBufferSize" ? 4096 : defaultValue;
    }

    class Text : public ISettingText {
    public:
        const wchar_t* GetText() override { return L"/var/crash"; }
        void Release() override { ++released; }
        int released = 0;
    } text;
    std::uint32_t references = 0;
    std::vector<std::string> askedKeys;
};

class CountedComponent : public IAppComponentA, public IAppComponentB, public IAppComponentC {
public:
    void Release() override { ++released; }
    int released = 0;
};

TEST_F(AppContextTest, StateChangesReachEachRegistrationInOrder)
{
    IAppContext* context = GetAppContext();
    std::vector<std::pair<int, std::int32_t>> calls;
    RecordingListener first(calls, 1), second(calls, 2), never(calls, 3);
    context->AddEventSink(&first);
    context->AddEventSink(&second);
    context->AddEventSink(&first);

    context->SetState(0); // the stored value
    EXPECT_TRUE(calls.empty());
    context->SetState(7);
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::int32_t>>{{1, 7}, {2, 7}, {1, 7}}));
    EXPECT_EQ(context->GetState(), 7);

    calls.clear();
    context->RemoveEventSink(&never);
    context->RemoveEventSink(&first);
    context->SetState(8);
    EXPECT_EQ(calls, (std::vector<std::pair<int, std::int32_t>>{{2, 8}}));
}

TEST_F(AppContextTest, AListenerMayReadTheStateInsideItsCall)
{
    struct Reader : IAppContext::IEvents {
        void OnStateChanged(std::int32_t) override { seen = GetAppContext()->GetState(); }
        std::int32_t seen = -1;
    } reader;
    GetAppContext()->AddEventSink(&reader);
    GetAppContext()->SetState(42);
    EXPECT_EQ(reader.seen, 42);
}

TEST_F(AppContextTest, StringsTable)
{
    IAppContext* context = GetAppContext();
    EXPECT_EQ(context->GetString(5), L"");
    context->SetString(5, L"five");
    EXPECT_EQ(context->GetString(5), L"five");
    context->SetString(5, L"FIVE");
    EXPECT_EQ(context->GetString(5), L"FIVE");
    context->SetString(5, L"");
    EXPECT_EQ(context->GetString(5), L"");
    context->SetString(6, L""); // nothing to erase
    EXPECT_EQ(context->GetString(6), L"");

    context->SetText(L"text");
    EXPECT_STREQ(context->GetText(), L"text");
    context->SetText(L"");
    EXPECT_STREQ(context->GetText(), L"");
}

TEST_F(AppContextTest, HeldServicesKeepBalancedReferences)
{
    IAppContext* context = GetAppContext();
    CountedSettings p, q;
    context->SetSettings(&p);
    context->SetSettings(&q);
    EXPECT_EQ(p.references, 0u);
    EXPECT_EQ(q.references, 1u);
    context->SetSettings(&q); // the one held
    EXPECT_EQ(q.references, 1u);
    EXPECT_EQ(context->GetSettings(), &q);
    context->SetSettings(nullptr);
    EXPECT_EQ(q.references, 0u);
    EXPECT_EQ(context->GetSettings(), nullptr);

    context->SetComObject(&p);
    ReleaseAppContext();
    EXPECT_EQ(p.references, 0u);
}

TEST_F(AppContextTest, ComponentsAreGivenUpExactlyOnce)
{
    CountedComponent a, b, c, replacement;
    IAppContext* context = GetAppContext();
    context->SetComponentA(&a);
    context->SetComponentA(&a);
    EXPECT_EQ(a.released, 0);
    context->SetComponentA(&replacement);
    EXPECT_EQ(a.released, 1);
    context->SetComponentB(&b);
    context->SetComponentC(&c);
    EXPECT_EQ(context->GetComponentC(), static_cast<IAppComponentC*>(&c));

    std::vector<std::pair<int, std::int32_t>> calls;
    RecordingListener listener(calls, 1);
    context->AddEventSink(&listener);
    ReleaseAppContext();
    EXPECT_EQ(a.released, 1);
    EXPECT_EQ(replacement.released, 1);
    EXPECT_EQ(b.released, 1);
    EXPECT_EQ(c.released, 1);
    EXPECT_TRUE(calls.empty());
    // A fresh context holds nothing.
    EXPECT_EQ(GetAppContext()->GetComponentA(), nullptr);
}

TEST_F(AppContextTest, ThreadsRacingTheFirstCallGetOneContext)
{
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::vector<IAppContext*> seen(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = GetAppContext();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::set<IAppContext*>(seen.begin(), seen.end()).size(), 1u);
    EXPECT_NE(seen[0], nullptr);
    EXPECT_EQ(GetAppContext(), seen[0]);
}

TEST_F(AppContextTest, PlainValuesAndTheLocale)
{
    IAppContext* context = GetAppContext();
    const std::uint32_t locale = context->GetLocaleId();
    context->SetValue1(1);
    context->SetValue2(-2);
    context->SetValue3(3);
    context->SetValue4(4);
    context->SetFlag2(true);
    EXPECT_EQ(context->GetValue1() + context->GetValue2() + context->GetValue3() + context->GetValue4(), 6);
    EXPECT_FALSE(context->GetFlag1());
    EXPECT_TRUE(context->GetFlag2());
    EXPECT_EQ(context->GetMainWindow(), nullptr);
    EXPECT_EQ(context->GetLocaleId(), locale);
}

TEST_F(AppContextTest, WithNothingInstalledEveryDefaultApplies)
{
    EXPECT_EQ(ReadIntegerSetting("UDPReceiveBufferSize", 1024), 1024);
    EXPECT_GT(ReadIntegerSetting("UDPReceiveBufferResetEnabled", 1), 0);
    EXPECT_EQ(ReadTextSetting("Quarn.Directories.MiniDumpFolder", L""), L"");
}

TEST_F(AppContextTest, AnInstalledProviderIsAskedThroughItsKeys)
{
    CountedSettings settings;
    GetAppContext()->SetSettings(&settings);
    EXPECT_EQ(ReadIntegerSetting("UDPReceiveBufferSize", 1024), 4096);
    EXPECT_EQ(ReadIntegerSetting("UDPReceiveBufferResetEnabled", 1), 1);
    EXPECT_EQ(settings.askedKeys,
              (std::vector<std::string>{"key:UDPReceiveBufferSize", "key:UDPReceiveBufferResetEnabled"}));
    EXPECT_EQ(ReadTextSetting("Quarn.Directories.MiniDumpFolder", L""), L"/var/crash");
    EXPECT_EQ(settings.text.released, 1);
    EXPECT_EQ(ReadTextSetting("Other", L"fallback"), L"fallback");
    GetAppContext()->SetSettings(nullptr);
}

} // namespace
