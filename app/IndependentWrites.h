#pragma once
// Files a save writes that do not depend on one another (each job reads its own source and
// writes its own target, nothing else), run on the worker pool.
#include <cstddef>
#include <functional>
#include <vector>

class WorkerPool;

struct IndependentWrite {
  std::function<bool()> run;
  // What the job holds in memory while it runs (a whole picture it decodes), 0 for a plain
  // copy, which alone goes to the pool.
  std::size_t bytes = 0;
};

// Runs the jobs and answers how many of them, counted from the first, succeeded before the
// first that failed (a job that throws fails): jobs.size() when all did. With a pool the plain
// copies run on it while the jobs that hold a picture run here, one after another (what a save
// holds stays what one thread holds), and every one has ended before the answer; without, they
// all run here one after another and the first failure ends the run.
std::size_t RunIndependentWrites(const std::vector<IndependentWrite>& jobs, WorkerPool* pool);
