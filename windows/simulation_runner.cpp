// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/simulation_runner.h"

#include <new>
#include <vector>

#include <QMetaObject>

namespace tarvodex::windows {

namespace {

// The threads of cancelled runs, left to end by themselves: joined once they have, and at the
// latest as the program ends (after everything they use was made, so before it is undone).
class ReleasedWorkers {
public:
    ~ReleasedWorkers() {
        for (Worker& worker : workers_)
            worker.Thread.join();
    }
    void Add(std::thread thread, std::shared_ptr<const std::atomic<bool>> ended) {
        const std::lock_guard lock(mutex_);
        std::erase_if(workers_, [](Worker& worker) {
            if (!worker.Ended->load())
                return false;
            worker.Thread.join(); // at once: it has ended
            return true;
        });
        workers_.push_back({std::move(thread), std::move(ended)});
    }

private:
    struct Worker {
        std::thread Thread;
        std::shared_ptr<const std::atomic<bool>> Ended;
    };
    std::mutex mutex_;
    std::vector<Worker> workers_;
};

ReleasedWorkers& Released() {
    static ReleasedWorkers workers;
    return workers;
}

} // namespace

SimulationRunner::SimulationRunner(QObject* parent)
    : QObject(parent), link_(std::make_shared<Link>()) {
    link_->Runner = this;
}

SimulationRunner::~SimulationRunner() {
    {
        // A thread that reports now finishes posting first; later ones find no runner. What was
        // posted to this object goes with it.
        const std::lock_guard lock(link_->Mutex);
        link_->Runner = nullptr;
    }
    Cancel();
    Release();
}

void SimulationRunner::Release() {
    if (worker_.joinable())
        Released().Add(std::move(worker_), ended_);
}

void SimulationRunner::Cancel() {
    if (cancel_)
        cancel_->store(true);
    running_.reset();
}

void SimulationRunner::Forget() {
    Cancel();
    cache_.clear();
}

void SimulationRunner::Request(const std::string& key, std::size_t total, RunJob job) {
    if (running_ == key)
        return;
    Cancel();
    Release(); // a cancelled run stops within one replication, and its result is dropped
    running_ = key;
    total_ = total;
    cancel_ = std::make_shared<std::atomic<bool>>(false);
    done_ = std::make_shared<std::atomic<std::size_t>>(0);
    ended_ = std::make_shared<std::atomic<bool>>(false);
    // The thread holds only what it shares with the runner and reaches the runner through the
    // link, under its lock, so that it may outlive the runner; what it posts runs on the event
    // thread, where the cache and the window live, and is dropped with the runner.
    worker_ = std::thread(
        [link = link_, key, job = std::move(job), cancel = cancel_, done = done_, ended = ended_] {
            std::optional<RunResult> result;
            try {
                result = job({cancel.get(), done.get(), 0});
            } catch (const std::bad_alloc&) {
                // Reported below as a run that ended without a result.
            }
            const bool cancelled =
                result && std::visit([](const auto& r) { return r.Cancelled; }, *result);
            {
                const std::lock_guard lock(link->Mutex);
                if (link->Runner != nullptr && !cancelled) {
                    SimulationRunner* runner = link->Runner;
                    QMetaObject::invokeMethod(
                        runner,
                        [runner, key, cancel, result = std::move(result)]() mutable {
                            if (cancel->load())
                                return;
                            if (!result) {
                                emit runner->OutOfMemory(); // while the run is still named
                                runner->running_.reset();
                                return;
                            }
                            runner->cache_[key] = std::move(*result);
                            runner->running_.reset();
                            emit runner->Finished();
                        },
                        Qt::QueuedConnection);
                }
            }
            ended->store(true);
        });
}

} // namespace tarvodex::windows
