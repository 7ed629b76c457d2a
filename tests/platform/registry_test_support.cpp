/*
 * Takes the file permission override away from the calling thread for a scope and puts it back,
 * and polls a file until the read memo counts it as quiet. The constructor saves the effective
 * words that the destructor restores, and m_changed links the two: the destructor touches nothing
 * unless the constructor's change went through.
 */
#include "tests/platform/registry_test_support.h"

#include "platform/registry_read_memo.h"

#include <chrono>
#include <thread>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kvrtest {

namespace {

constexpr std::uint32_t kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool Capabilities(__user_cap_data_struct (&data)[2], bool set)
{
    // Pid 0 means the calling thread, so threads already running keep their rights. Version 3
    // needs two data elements, each covering 32 capabilities.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

} // namespace

WithoutFileOverride::WithoutFileOverride()
{
    __user_cap_data_struct data[2] = {};
    if (!Capabilities(data, false) || (data[0].effective & kOverrides) == 0)
        return;
    m_effective[0] = data[0].effective;
    m_effective[1] = data[1].effective;
    // Only the effective bits go; the permitted ones stay, which lets the destructor raise them
    // again.
    data[0].effective &= ~kOverrides;
    m_changed = Capabilities(data, true);
    EXPECT_TRUE(m_changed) << "cannot give up the file permission override";
}

WithoutFileOverride::~WithoutFileOverride()
{
    if (!m_changed)
        return;
    __user_cap_data_struct data[2] = {};
    if (Capabilities(data, false)) {
        data[0].effective = m_effective[0];
        data[1].effective = m_effective[1];
        Capabilities(data, true);
    }
}

bool WaitUntilQuiet(const QString& file)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!CRegistryReadMemo::Quiet(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace kvrtest
