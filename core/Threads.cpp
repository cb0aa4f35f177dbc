#include "core/Threads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Kvelar {

int workerCount()
{
    return int(qBound(1u, std::thread::hardware_concurrency(), 4u));
}

void onWorkers(size_t count, const std::function<void(size_t, int)> &work)
{
    std::atomic<size_t> next{0};
    const auto take = [&](int worker) {
        for (size_t i; (i = next++) < count;)
            work(i, worker);
    };
    std::vector<std::thread> helpers;
    for (int w = 1; w < std::min<int>(workerCount(), int(std::min<size_t>(count, 64))); ++w)
        helpers.emplace_back(take, w);
    take(0);
    for (std::thread &helper : helpers)
        helper.join();
}

void runOnHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work)
{
    const unsigned helpers = count < enough ? 0 : unsigned(workerCount()) - 1;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace Kvelar
