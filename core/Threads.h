#pragma once

#include <QtGlobal>

#include <functional>

namespace Kvelar {

// Runs work() on this thread and on up to three helpers (fewer on a machine
// with fewer cores) where there are at least `enough` of `count` things to
// do, else on this thread alone; work() takes its things from a counter of
// its own and returns when none is left.
void runOnHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work);

// The same for work that mostly waits on the system (listing thousands of
// folders): on up to one thread per core, sixteen at most.
void runOnSystemHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work);

// How many threads onWorkers() runs at most: the cores, up to four.
int workerCount();
// Runs work(i, worker) for i in [0, count) on up to workerCount() threads
// (this one among them), in no set order; `worker` (0 …) tells which runs
// it, for what each keeps of its own, such as a cache.
void onWorkers(size_t count, const std::function<void(size_t i, int worker)> &work);

// work() started on up to `helpers` of the kept helper threads, for work
// that runs until its owner tells it to stop (a tree's reading ahead).
// finish() (or the destructor) waits for the helpers that took it and
// drops what no helper had taken.
class HelperWork
{
public:
    HelperWork(int helpers, std::function<void()> work);
    ~HelperWork();
    HelperWork(const HelperWork &) = delete;
    HelperWork &operator=(const HelperWork &) = delete;
    void finish();

private:
    void *m_job = nullptr;
};

} // namespace Kvelar
