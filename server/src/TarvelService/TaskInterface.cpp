/*
 * Carries the life cycle the task kinds share: hand-over to the pool, registration, answer and
 * release. m_tasklock and m_finish order the pool run against StopTask: a stop that gets the lock
 * first keeps Register from running, and a later one releases the id that Register stored.
 */
#include "TaskInterface.h"

#include "NetWorkAccess.h"
#include "ThreadpoolImp.h"

#include <Logsmith/Logsmith.h>

namespace netservice_tarvel {

int TaskInterface::StartTask()
{
    ThreadpoolImp* pool = ThreadpoolImp::GetObject();
    if (pool == nullptr || !pool->RunTask(this))
        Jw_Write_Log(300, "StartTask", "%s", PoolRefusal());
    m_started = true;
    return 0;
}

int TaskInterface::StopTask()
{
    // Waiters go first: the release below waits for a running callback,
    // which may be one of them.
    m_answered->SignalEvent();
    {
        ThreadLib::WriteGuard guard(m_tasklock);
        m_finish = true;
        if (m_id >= 0) {
            Unregister();
            // A repeated stop then finds no id and releases nothing twice.
            m_id = -1;
        }
    }
    m_started = false;
    return 0;
}

void TaskInterface::OnTaskRuning()
{
    {
        ThreadLib::WriteGuard guard(m_tasklock);
        if (!m_finish)
            Register();
        m_finish = true;
    }
    // Also frees waiters when Register was skipped or sent no answer itself.
    m_answered->SignalEvent();
}

void TaskInterface::Respond(int (*encode)(int, unsigned int, char*, int), int result)
{
    char answer[4096] = {};
    int length = encode(result, m_key.SeqNumber(), answer, sizeof(answer));
    if (length > 0 && m_network != nullptr)
        m_network->SendData(m_key.ConnectionId(), answer, length);
    m_answered->SignalEvent();
}

} // namespace netservice_tarvel
