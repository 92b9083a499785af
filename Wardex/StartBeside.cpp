/*
 * Runs both start steps on one thread; databaseOpen and the destructor join it first, so the
 * members need no lock.
 */
#include "StartBeside.h"

#include <utility>

StartBeside::StartBeside(std::function<bool()> openDatabase)
    : m_thread([this, open = std::move(openDatabase)] {
          m_plugins.emplace();
          m_databaseOpen = open();
      })
{
}

StartBeside::~StartBeside()
{
    wait();
}

bool StartBeside::databaseOpen()
{
    wait();
    return m_databaseOpen;
}

void StartBeside::wait()
{
    // The destructor comes here again after databaseOpen, and a second join would throw.
    if (m_thread.joinable())
        m_thread.join();
}
