/*
 * Moves fixed-size records between the caller's buffers and a store that is split at its limit: a
 * plain memory copy up to the limit, transfers through the record file beyond it. The single and
 * range operations work out the file position the same way, so a record put by one can be got by
 * the other. File transfers go through small wrappers that turn a failed result into a report
 * under the operation's name and pass the result on. The store's memory block, limit and record
 * size must be set up before the first call.
 */
#include "model/store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/store_status.h"
#include "base/text.h"
#include "model/scheme.h"

namespace model {

bool StoreFailed() { return base::StoreFailed(base::StoreFamily::Scheme); }
void ClearStoreError() { base::ClearStoreFailure(base::StoreFamily::Scheme); }

void ReportStoreError(const char* op, const char* whatUtf8) {
    base::ReportStoreFailure(base::StoreFamily::Scheme,
                             std::string(op) + "-" + base::cp866(whatUtf8));
}

// The file is taken by reference and its failure text is read only after the operation has run, so
// the report carries the reason for this very failure.
static bool Checked(bool ok, const base::RecordFile& file, const char* op) {
    if (!ok) ReportStoreError(op, file.failure);
    return ok;
}

bool StoreFileCreate(base::RecordFile& file, const char* op) {
    return Checked(base::RecordFileCreate(file), file, op);
}

// Here first is a record number within the file, not a store index; callers subtract the limit
// beforehand.
bool StoreFileRead(base::RecordFile& file, int64_t first, int64_t count, void* out,
                   const char* op) {
    return Checked(base::RecordFileRead(file, first, count, out), file, op);
}

bool StoreFileWrite(base::RecordFile& file, int64_t first, int64_t count, const void* in,
                    const char* op) {
    return Checked(base::RecordFileWrite(file, first, count, in), file, op);
}

bool StoreFileFlush(base::RecordFile& file, const char* op) {
    return Checked(base::RecordFileFlush(file), file, op);
}

// With a limit of 10, index 10 is the last one in memory and index 11 is file record 1. A negative
// index leaves the caller's record untouched.
bool StoreGet(PagedStore& store, int index, void* record) {
    int size = store.file.recordSize;
    if (index < 0) {
        ReportStoreError(store.getName, "Номер записи вне границ");
        return false;
    }
    if (index <= store.limit) {
        // The index is widened before the multiplication so that the byte offset is not computed
        // in int.
        std::memcpy(record, store.memory + static_cast<size_t>(index) * size, size);
        return true;
    }
    return StoreFileRead(store.file, static_cast<int64_t>(index) - store.limit, 1, record,
                         store.getName);
}

bool StorePut(PagedStore& store, int index, const void* record) {
    int size = store.file.recordSize;
    if (index < 0) {
        ReportStoreError(store.putName, "Номер записи вне границ");
        return false;
    }
    if (index <= store.limit) {
        std::memcpy(store.memory + static_cast<size_t>(index) * size, record, size);
        return true;
    }
    // The overflow file is created by the first put beyond the limit; until then the store works
    // from memory alone.
    if (!base::RecordFileIsOpen(store.file) && !StoreFileCreate(store.file, store.putName))
        return false;
    return StoreFileWrite(store.file, static_cast<int64_t>(index) - store.limit, 1, record,
                          store.putName);
}

// The part of [first, first + count) held in memory: its count.
static int MemoryPart(const PagedStore& store, int first, int count) {
    if (first > store.limit) return 0;
    // With limit 10, first 8 and count 5 this is min(5, 10 - 8 + 1) = 3: records 8, 9 and 10.
    return static_cast<int>(
        std::min<int64_t>(count, static_cast<int64_t>(store.limit) - first + 1));
}

bool StoreGetRange(PagedStore& store, int first, int count, void* records) {
    // An empty range succeeds before first is looked at, even a negative one.
    if (count <= 0) return true;
    if (first < 0) {
        ReportStoreError(store.getName, "Номер записи вне границ");
        return false;
    }
    const size_t size = static_cast<size_t>(store.file.recordSize);
    unsigned char* out = static_cast<unsigned char*>(records);
    int inMemory = MemoryPart(store, first, count);
    if (inMemory > 0)
        std::memcpy(out, store.memory + static_cast<size_t>(first) * size, inMemory * size);
    if (inMemory == count) return true;
    // Continuing with limit 10, first 8 and count 5: 8 + 3 - 10 = 1, so file records 1 and 2 land
    // behind the three copied from memory. If this read fails, those three are already in the
    // caller's buffer.
    int64_t fileFirst = static_cast<int64_t>(first) + inMemory - store.limit;
    return StoreFileRead(store.file, fileFirst, count - inMemory, out + inMemory * size,
                         store.getName);
}

bool StorePutRange(PagedStore& store, int first, int count, const void* records) {
    if (count <= 0) return true;
    if (first < 0) {
        ReportStoreError(store.putName, "Номер записи вне границ");
        return false;
    }
    const size_t size = static_cast<size_t>(store.file.recordSize);
    const unsigned char* in = static_cast<const unsigned char*>(records);
    int inMemory = MemoryPart(store, first, count);
    // The memory part is stored before the file is touched, so a false result from the file part
    // leaves these records already replaced.
    if (inMemory > 0)
        std::memcpy(store.memory + static_cast<size_t>(first) * size, in, inMemory * size);
    // Leaving here keeps a range that fits in memory from creating the overflow file.
    if (inMemory == count) return true;
    if (!base::RecordFileIsOpen(store.file) && !StoreFileCreate(store.file, store.putName))
        return false;
    int64_t fileFirst = static_cast<int64_t>(first) + inMemory - store.limit;
    return StoreFileWrite(store.file, fileFirst, count - inMemory, in + inMemory * size,
                          store.putName);
}

}  // namespace model
