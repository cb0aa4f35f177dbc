#pragma once

// Reading a tree's files ahead of its assembly, on all cores: each file
// read and parsed once (FileParser.cpp), the files its includes name queued
// as soon as it is parsed. TreeAssembler.cpp takes them in load order.
#include "analysis/tree/TreeFile.h"

#include "analysis/TreeFiles.h"
#include "core/GamePaths.h"
#include "core/Threads.h"

#include <QHash>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Kvelar {

inline QString folderOf(const QString &path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return slash < 0 ? QStringLiteral(".") : path.left(std::max<qsizetype>(slash, 1));
}

// Reads and parses the files of a tree on all cores, ahead of the loader:
// as soon as a file is parsed, the files its includes name are queued.
class Prefetcher
{
public:
    Prefetcher(bool dltx, QuotedValues quotes)
        : m_dltx(dltx)
        , m_quotes(quotes)
        // The loader reads too while it waits: one core is its own.
        , m_helpers(workerCount() - 1, [this] { work(); })
    {
    }

    ~Prefetcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_helpers.finish();
    }

    // Takes over the files `other` parsed whose reading is the same under
    // both rules (files without a byte order mark, in a tree without DLTX
    // features): only the others are read again.
    void adopt(Prefetcher &other)
    {
        std::scoped_lock lock(m_mutex, other.m_mutex);
        for (auto it = other.m_results.cbegin(); it != other.m_results.cend(); ++it) {
            if (it->parsed && !it->parsed->bom) {
                m_results.insert(it.key(), *it);
                m_blocksParsed += std::max(it->parsed->blocks.size(), it->parsed->placed.size());
            }
        }
    }

    // Blocks in the files parsed so far.
    size_t blocksParsed() const { return m_blocksParsed; }

    void queue(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        queueLocked(path);
    }

    // The parsed file. While it is not ready, the caller reads files of
    // the queue itself, the one it waits for first.
    std::shared_ptr<ParsedTreeFile> get(const QString &path)
    {
        std::unique_lock lock(m_mutex);
        queueLocked(path);
        for (;;) {
            Entry &wanted = m_results[path];
            if (wanted.parsed)
                return wanted.parsed;
            QString next;
            if (!wanted.started) {
                wanted.started = true; // its place in the queue is passed over
                next = path;
            } else if (!takeLocked(next)) {
                m_done.wait(lock);
                continue;
            }
            lock.unlock();
            auto parsed = readAndParse(next);
            lock.lock();
            publishLocked(next, std::move(parsed));
        }
    }

private:
    struct Entry
    {
        bool started = false;
        std::shared_ptr<ParsedTreeFile> parsed;
    };

    void queueLocked(const QString &path)
    {
        if (m_results.contains(path))
            return;
        m_results.insert(path, Entry());
        m_queue.push_back(path);
        m_wake.notify_one();
    }

    // The next queued file nobody reads yet, claimed; false when none.
    bool takeLocked(QString &path)
    {
        while (!m_queue.empty()) {
            path = std::move(m_queue.front());
            m_queue.pop_front();
            Entry &entry = m_results[path];
            if (!entry.started) {
                entry.started = true;
                return true;
            }
        }
        return false;
    }

    void work()
    {
        for (;;) {
            QString path;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_stop)
                    return;
                if (!takeLocked(path))
                    continue;
            }
            auto parsed = readAndParse(path);
            std::lock_guard lock(m_mutex);
            publishLocked(path, std::move(parsed));
        }
    }

    std::shared_ptr<ParsedTreeFile> readAndParse(const QString &path) const
    {
        auto parsed = std::make_shared<ParsedTreeFile>();
        QByteArray bytes;
        // As written first: most includes are spelled as on disk.
        bool read = readRegularFile(path, bytes, &parsed->identity);
        if (!read) {
            const QString resolved = resolveExistingPath(path);
            read = !resolved.isEmpty() && resolved != path && readRegularFile(resolved, bytes, &parsed->identity);
        }
        if (read) {
            parsed->read = true;
            parseTreeFile(*parsed, std::move(bytes), m_dltx, m_quotes);
            resolveIncludes(*parsed, path);
        }
        return parsed;
    }

    void publishLocked(const QString &path, std::shared_ptr<ParsedTreeFile> parsed)
    {
        for (const ParsedTreeFile::Include &inc : parsed->includes) {
            for (const QString &target : inc.targets)
                queueLocked(target);
        }
        m_blocksParsed += parsed->blocks.size();
        m_results[path].parsed = std::move(parsed);
        m_done.notify_all();
    }

    void resolveIncludes(ParsedTreeFile &file, const QString &path) const
    {
        const QString folder = folderOf(path);
        for (ParsedTreeFile::Include &inc : file.includes) {
            const QString joined = joinGamePath(folder, inc.name);
            if (isIncludeMask(joined)) {
                file.dltxFeature = true;
                inc.mask = true;
                // DLTX leaves the including file in: a mask that names it
                // recurses, which the loader reports as a cycle.
                if (m_dltx)
                    inc.targets = includeMaskMatches(joined, QString());
                else
                    inc.vanillaMask = true;
                continue;
            }
            inc.targets.append(joined);
        }
    }

    const bool m_dltx;
    const QuotedValues m_quotes;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<QString> m_queue;
    QHash<QString, Entry> m_results;
    bool m_stop = false;
    std::atomic<size_t> m_blocksParsed{0};
    HelperWork m_helpers; // last: its work uses all the above
};


} // namespace Kvelar
