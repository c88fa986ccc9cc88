#pragma once
// Files a save writes that do not depend on one another (each job reads its own source and
// writes its own target, nothing else), run on the worker pool.
#include <functional>
#include <vector>

class WorkerPool;

// Runs every job and answers whether all of them succeeded (a job that throws fails). With a
// pool the jobs run on it and every one has ended before the answer; without, they run here
// one after another and the first failure ends the run.
bool RunIndependentWrites(const std::vector<std::function<bool()>>& jobs, WorkerPool* pool);
