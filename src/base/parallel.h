// Work split into parts that run on several threads: the reading and
// writing of large files and the loops of the analysis over elements. A
// part never depends on the order in which the parts run, and what the
// parts produce is put together in part order, so the result is the same
// on one thread or many; only the time changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace base {

// Threads for parallel work: the processors this process may run on, at
// most kMostWorkers (past that the loops wait on memory, not on work, and
// the machine is often shared).
constexpr int kMostWorkers = 8;
int Workers();

// Runs part(p) for every p in 0..parts-1 and returns when all have run:
// on the calling thread alone for a single part or a single worker, else
// on up to Workers() threads, each taking the next part not yet taken. An
// exception a part throws (out of memory) comes out of RunParts once all
// parts have ended.
void RunParts(int parts, const std::function<void(int)>& part);

// The same for work whose parts must be used in order (texts written to
// a file): make(p) runs as RunParts runs a part, and use(p) runs on the
// calling thread for p = 0, 1, ... in turn, each as soon as make(p) has
// ended, while the later parts are still being made.
void RunPartsInOrder(int parts, const std::function<void(int)>& make,
                     const std::function<void(int)>& use);

// Text for count items made in parts of about partSize items on several
// threads, format(text, first, last) writing items [first, last) into an
// empty text, and each part's text handed to put(text) on the calling
// thread in part order as soon as it is made. A text once put is used
// again for a later part: fresh memory costs a page fault a page, and the
// faults of many threads queue for the same lock.
void MakeTextsInOrder(int64_t count, int64_t partSize,
                      const std::function<void(std::string&, int64_t, int64_t)>& format,
                      const std::function<void(std::string&)>& put);

// How many parts of about partSize items count items make (at least one).
int PartCount(int64_t count, int64_t partSize);
// The items [first, last) of part p of parts over count items.
void PartRange(int64_t count, int parts, int p, int64_t& first, int64_t& last);

// The size of a part of a loop whose usual part holds usual items: usual,
// or the size tests set, so that a small scheme runs in many parts.
int64_t PartSize(int64_t usual);

// Touches every page of [storage, storage + bytes) on several threads. The
// first touch of a fresh page costs a fault (the kernel finds and zeroes
// the page), and a thread takes one fault at a time: 40 ms of every 160 MB.
void TouchPages(void* storage, size_t bytes);

// The allocator of large arrays of records (the scheme's records as a file
// is read and written, the elements of an analysis): storage of a
// megabyte or more has its pages touched on several threads before the
// records are put there.
template <typename T>
struct TouchedAllocator {
    using value_type = T;
    TouchedAllocator() = default;
    template <typename U>
    TouchedAllocator(const TouchedAllocator<U>&) {}
    T* allocate(size_t n) {
        T* storage = std::allocator<T>{}.allocate(n);
        if (n * sizeof(T) >= (size_t{1} << 20)) TouchPages(storage, n * sizeof(T));
        return storage;
    }
    void deallocate(T* storage, size_t n) { std::allocator<T>{}.deallocate(storage, n); }
    template <typename U>
    bool operator==(const TouchedAllocator<U>&) const {
        return true;
    }
};
template <typename T>
using LargeVector = std::vector<T, TouchedAllocator<T>>;

// Tests only: the number of worker threads (0: the processors'), and the
// size of every part (0: each loop's usual size).
void SetWorkersForTests(int workers);
void SetPartSizeForTests(int64_t items);

}  // namespace base
