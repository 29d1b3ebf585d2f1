/*
 * Spreads numbered parts over threads started for each call, which draw the next number from an
 * atomic counter, so a slow part holds up only its own thread. In RunParts the caller works beside
 * the helpers; in RunPartsInOrder the helpers make the parts and the caller uses them in sequence.
 * MakeTextsInOrder and TouchPages build on these two, with PartCount and PartRange cutting up the
 * items. The settings for tests are shared without a lock, so they must be set while no parallel
 * work runs.
 */
#include "base/parallel.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace base {

namespace {

struct ParallelSettings {
    int workersForTests = 0;
    int64_t partSizeForTests = 0;
};
ParallelSettings settings;

int ProcessorsOfProcess() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // The affinity mask counts only the processors this process may use, which can be fewer than
    // the machine has.
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
    return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

}  // namespace

int Workers() {
    if (settings.workersForTests > 0) return settings.workersForTests;
    // Counted once, at the first call; a later change of affinity has no effect. The count set for
    // tests bypasses both this and the kMostWorkers cap.
    static const int workers = std::min(ProcessorsOfProcess(), kMostWorkers);
    return workers;
}

void RunParts(int parts, const std::function<void(int)>& part) {
    const int threads = std::min(parts, Workers());
    if (threads <= 1) {
        for (int p = 0; p < parts; ++p) part(p);
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&] {
        // The increment gives each p to exactly one thread. With 3 parts on 2 threads the counter
        // ends at 5, as each thread draws one number too many and stops.
        for (int p = next++; p < parts; p = next++) {
            try {
                part(p);
            } catch (...) {
                // An exception leaving a thread's function would end the program, so the first one
                // is kept for the caller and the remaining parts still run.
                std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (int t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers) helper.join();
    if (failure) std::rethrow_exception(failure);
}

void RunPartsInOrder(int parts, const std::function<void(int)>& make,
                     const std::function<void(int)>& use) {
    const int threads = std::min(parts, Workers());
    if (threads <= 1) {
        for (int p = 0; p < parts; ++p) {
            make(p);
            use(p);
        }
        return;
    }
    // The calling thread uses the parts; the helpers make them.
    std::atomic<int> next{0};
    std::vector<char> made(static_cast<size_t>(parts), 0);
    std::exception_ptr failure;
    std::mutex lock;
    std::condition_variable madeOne;
    auto work = [&] {
        for (int p = next++; p < parts; p = next++) {
            std::exception_ptr failed;
            try {
                make(p);
            } catch (...) {
                failed = std::current_exception();
            }
            std::lock_guard<std::mutex> hold(lock);
            if (failed && !failure) failure = failed;
            // Set even when make failed, or the caller would wait for this part forever.
            made[p] = 1;
            madeOne.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    // One helper per worker, with the caller extra, because it makes no parts itself.
    helpers.reserve(threads);
    for (int t = 0; t < threads; ++t) helpers.emplace_back(work);
    std::exception_ptr usingFailed;
    for (int p = 0; p < parts; ++p) {
        {
            std::unique_lock<std::mutex> hold(lock);
            madeOne.wait(hold, [&] { return made[p] != 0; });
            // A failure in any part, even one after p, ends the use of parts here.
            if (failure) break;
        }
        try {
            use(p);
        } catch (...) {
            usingFailed = std::current_exception();
            break;
        }
    }
    // Parts not yet taken are not made once one has failed.
    if (failure || usingFailed) next = parts;
    // The helpers hold references to this function's locals, so they must end before anything is
    // rethrown.
    for (std::thread& helper : helpers) helper.join();
    if (usingFailed) std::rethrow_exception(usingFailed);
    if (failure) std::rethrow_exception(failure);
}

void MakeTextsInOrder(int64_t count, int64_t partSize,
                      const std::function<void(std::string&, int64_t, int64_t)>& format,
                      const std::function<void(std::string&)>& put) {
    if (count <= 0) return;
    const int parts = PartCount(count, partSize);
    std::vector<std::string> texts(static_cast<size_t>(parts));
    std::vector<std::string> spare;
    std::mutex spareLock;
    RunPartsInOrder(
        parts,
        [&](int p) {
            // Each part has its own slot in texts, so only the spare list needs a lock.
            std::string& text = texts[p];
            {
                std::lock_guard<std::mutex> hold(spareLock);
                if (!spare.empty()) {
                    text.swap(spare.back());
                    spare.pop_back();
                }
            }
            // Clearing empties a reused text but keeps its storage, which is the point of the
            // spare list.
            text.clear();
            int64_t first = 0, last = 0;
            PartRange(count, parts, p, first, last);
            format(text, first, last);
        },
        [&](int p) {
            // Runs before the lock is taken, so that a slow put does not hold up the makers.
            put(texts[p]);
            std::lock_guard<std::mutex> hold(spareLock);
            spare.push_back(std::move(texts[p]));
        });
}

void TouchPages(void* storage, size_t bytes) {
    constexpr size_t kPage = 4096;
    unsigned char* memory = static_cast<unsigned char*>(storage);
    const int parts = PartCount(static_cast<int64_t>(bytes), int64_t{4} << 20);
    RunParts(parts, [&](int p) {
        int64_t first = 0, last = 0;
        PartRange(static_cast<int64_t>(bytes), parts, p, first, last);
        // This overwrites a byte in each step, so the storage must not hold data yet.
        for (int64_t at = first; at < last; at += kPage) memory[at] = 0;
    });
}

int PartCount(int64_t count, int64_t partSize) {
    if (count <= 0 || partSize <= 0) return 1;
    // Rounds up: 10 items in parts of 4 make 3 parts. Past the cap below, the parts grow larger
    // than partSize instead.
    int64_t parts = (count + partSize - 1) / partSize;
    return static_cast<int>(std::min<int64_t>(parts, 1 << 20));
}

void PartRange(int64_t count, int parts, int p, int64_t& first, int64_t& last) {
    // One part's last is the next one's first, so no item is lost or doubled: 10 items in 3 parts
    // give [0, 3), [3, 6) and [6, 10). The product count * parts must fit in 64 bits.
    first = count * p / parts;
    last = count * (p + 1) / parts;
}

int64_t PartSize(int64_t usual) {
    return settings.partSizeForTests > 0 ? settings.partSizeForTests : usual;
}

void SetWorkersForTests(int workers) { settings.workersForTests = std::max(workers, 0); }
void SetPartSizeForTests(int64_t items) { settings.partSizeForTests = std::max<int64_t>(items, 0); }

}  // namespace base
