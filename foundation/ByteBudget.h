#pragma once
// Bytes that tasks running at once may hold together, in at most a fixed number of shares: a
// task takes its share before it allocates and gives it back when done, waiting while the
// others hold too much or too many. A share larger than the whole budget is granted when
// nothing else is held, so every task runs. A share of 0 bytes is no share.
#include <condition_variable>
#include <cstddef>
#include <mutex>

class ByteBudget {
 public:
  ByteBudget(std::size_t limit, int mostShares) : m_limit(limit), m_mostShares(mostShares) {}
  ByteBudget(const ByteBudget&) = delete;
  ByteBudget& operator=(const ByteBudget&) = delete;

  // Waits until bytes fit beside what is held, then holds them.
  void Acquire(std::size_t bytes);
  void Release(std::size_t bytes);
  std::size_t Held() const;
  std::size_t Limit() const { return m_limit; }

  // Holds a share for its lifetime.
  class Share {
   public:
    Share(ByteBudget& budget, std::size_t bytes) : m_budget(&budget), m_bytes(bytes) {
      budget.Acquire(bytes);
    }
    ~Share() { m_budget->Release(m_bytes); }
    Share(const Share&) = delete;
    Share& operator=(const Share&) = delete;

   private:
    ByteBudget* m_budget;
    std::size_t m_bytes;
  };

 private:
  const std::size_t m_limit;
  const int m_mostShares;
  mutable std::mutex m_lock;
  std::condition_variable m_freed;
  std::size_t m_held = 0;
  int m_shares = 0;
};
