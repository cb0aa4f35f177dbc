#include "core/Threads.h"

#include <thread>
#include <vector>

namespace Kvelar {

void runOnHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work)
{
    const unsigned helpers = count < enough ? 0 : qBound(1u, std::thread::hardware_concurrency(), 4u) - 1;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread &thread : threads)
        thread.join();
}

} // namespace Kvelar
