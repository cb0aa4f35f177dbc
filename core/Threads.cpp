#include "core/Threads.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Kvelar {
namespace {

// Helper threads made once and kept: a thread costs more to start (a
// fraction of a millisecond, more under Wine) than many of the jobs it runs,
// and a tree's reading runs a job at each level of its includes. A job asks
// for a few helpers; those free take it, and more are made while none is.
class Pool
{
public:
    static Pool &instance()
    {
        // Never destroyed: its threads wait for work until the process ends.
        static Pool *pool = new Pool;
        return *pool;
    }

    // Runs run(0) on this thread and run(1 …) on up to `helpers` helpers;
    // returns once every helper that took the job is done with it. run()
    // takes its things from a counter of its own: what no helper has taken
    // by the time this thread is done is left undone, as nothing is left.
    void run(int helpers, const std::function<void(int)> &run)
    {
        Job job{&run};
        post(job, helpers);
        run(0);
        finish(job);
    }

    struct Job
    {
        const std::function<void(int)> *run;
        int started = 0, finished = 0; // by helpers, under the mutex
    };

    // Offers the job to `helpers` helpers, making helpers while too few are free.
    void post(Job &job, int helpers)
    {
        {
            std::lock_guard lock(m_mutex);
            for (int i = 0; i < helpers; ++i)
                m_queue.push_back(&job);
            for (int i = m_idle; i < helpers && m_threads < MaxThreads; ++i) {
                ++m_threads;
                ++m_idle; // counted as it starts waiting
                std::thread([this] { loop(); }).detach();
            }
        }
        m_wake.notify_all();
    }

    // Withdraws what no helper took, and waits for those that did.
    void finish(Job &job)
    {
        std::unique_lock lock(m_mutex);
        m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), &job), m_queue.end());
        m_done.wait(lock, [&] { return job.finished == job.started; });
    }

private:
    static constexpr int MaxThreads = 32;

    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return !m_queue.empty(); });
            Job *job = m_queue.front();
            m_queue.pop_front();
            --m_idle;
            const int worker = ++job->started;
            lock.unlock();
            (*job->run)(worker);
            lock.lock();
            ++job->finished;
            ++m_idle;
            m_done.notify_all(); // the job may end with this: not touched again
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<Job *> m_queue;
    int m_threads = 0, m_idle = 0;
};

} // namespace

namespace {

// A job of HelperWork: its work kept with it.
struct OwnedJob
{
    std::function<void(int)> run;
    Pool::Job job;
    bool finished = false;
};

} // namespace

HelperWork::HelperWork(int helpers, std::function<void()> work)
{
    if (helpers <= 0)
        return;
    auto *owned = new OwnedJob{[work = std::move(work)](int) { work(); }, {nullptr}};
    owned->job.run = &owned->run;
    m_job = owned;
    Pool::instance().post(owned->job, helpers);
}

HelperWork::~HelperWork()
{
    finish();
    delete static_cast<OwnedJob *>(m_job);
}

void HelperWork::finish()
{
    auto *owned = static_cast<OwnedJob *>(m_job);
    if (!owned || owned->finished)
        return;
    Pool::instance().finish(owned->job);
    owned->finished = true;
}

int workerCount()
{
    return int(qBound(1u, std::thread::hardware_concurrency(), 4u));
}

void onWorkers(size_t count, const std::function<void(size_t, int)> &work)
{
    std::atomic<size_t> next{0};
    const std::function<void(int)> take = [&](int worker) {
        for (size_t i; (i = next++) < count;)
            work(i, worker);
    };
    const int helpers = std::min<int>(workerCount(), int(std::min<size_t>(count, 64))) - 1;
    if (helpers <= 0)
        take(0);
    else
        Pool::instance().run(helpers, take);
}

namespace {

void runWith(int helpers, const std::function<void()> &work)
{
    if (helpers <= 0)
        work();
    else
        Pool::instance().run(helpers, [&](int) { work(); });
}

} // namespace

void runOnHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work)
{
    runWith(count < enough ? 0 : workerCount() - 1, work);
}

void runOnSystemHelpers(qsizetype count, qsizetype enough, const std::function<void()> &work)
{
    // The system's calls scale with the cores where computing in four
    // threads already fills the memory's bandwidth.
    runWith(count < enough ? 0 : int(qBound(1u, std::thread::hardware_concurrency(), 16u)) - 1, work);
}

} // namespace Kvelar
