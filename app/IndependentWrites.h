#pragma once
// Files a save writes that do not depend on one another (each job reads its own source and
// writes its own target, nothing else), run on the worker pool.
#include <cstddef>
#include <functional>
#include <vector>

class WorkerPool;

// Runs the jobs and answers how many of them, counted from the first, succeeded before the
// first that failed (a job that throws fails): jobs.size() when all did. With a pool the jobs
// run on it and every one has ended before the answer; without, they run here one after
// another and the first failure ends the run.
std::size_t RunIndependentWrites(const std::vector<std::function<bool()>>& jobs,
                                 WorkerPool* pool);
