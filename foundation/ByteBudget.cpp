/*
 * Keeps the bytes and shares in use under one mutex: Acquire sleeps until its request fits, and
 * Release takes the amount off and wakes the sleepers to test again.
 */
#include "foundation/ByteBudget.h"

void ByteBudget::Acquire(std::size_t bytes) {
  if (bytes == 0) return;
  std::unique_lock<std::mutex> hold(m_lock);
  m_freed.wait(hold, [&] {
    // The test m_held <= m_limit comes before the subtraction, which would wrap around after an
    // oversized share: with a limit of 100 and 150 held, 100 - 150 is a huge unsigned number.
    return m_shares == 0 ||
           (m_shares < m_mostShares && m_held <= m_limit && bytes <= m_limit - m_held);
  });
  m_held += bytes;
  ++m_shares;
}

void ByteBudget::Release(std::size_t bytes) {
  if (bytes == 0) return;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    m_held -= bytes < m_held ? bytes : m_held;
    if (m_shares > 0) --m_shares;
  }
  // Waiters ask for different sizes, so all are woken: a single one woken might still not fit
  // while another would.
  m_freed.notify_all();
}

std::size_t ByteBudget::Held() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_held;
}
