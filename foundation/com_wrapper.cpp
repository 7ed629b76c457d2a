#include "foundation/com_wrapper.h"

namespace {

thread_local int t_entries = 0;
thread_local std::uint32_t t_model = 0;

} // namespace

CComWrapper::CComWrapper(std::uint32_t threadingModel)
{
    if (t_entries == 0) {
        t_model = threadingModel;
        ++t_entries;
        m_result = S_OK;
    } else if (t_model == threadingModel) {
        ++t_entries;
        m_result = S_FALSE;
    } else {
        m_result = RPC_E_CHANGED_MODE;
    }
}

CComWrapper::~CComWrapper()
{
    if ((m_result == S_OK || m_result == S_FALSE) && t_entries > 0)
        --t_entries;
}

int CComWrapper::ThreadEntryCount()
{
    return t_entries;
}
