#include "base/record_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/run_directory.h"

namespace base {

namespace {

long writeCount = 0;
long faultAt = 0;  // write count that fails, 0 none

bool WriteAllowed() { return DiskWriteAllowed(); }

bool Failed(RecordFile& file, const char* what) {
    file.failure = what;
    return false;
}

// The dirty range of a clean slot: empty, and any write widens it to its records.
constexpr int kCleanLo = INT_MAX, kCleanHi = -1;

unsigned char* SlotData(RecordFile& file, int slot) {
    return file.cache.data() + static_cast<size_t>(slot) * file.pageRecords * file.recordSize;
}

bool FlushSlot(RecordFile& file, int slot) {
    int lo = file.dirtyLo[slot], hi = file.dirtyHi[slot];
    if (lo > hi) return true;
    file.dirtyLo[slot] = kCleanLo;
    file.dirtyHi[slot] = kCleanHi;
    const unsigned char* data = SlotData(file, slot) + static_cast<size_t>(lo) * file.recordSize;
    size_t left = static_cast<size_t>(hi - lo + 1) * file.recordSize;
    off_t offset =
        static_cast<off_t>(file.slotPage[slot] * file.pageRecords + lo) * file.recordSize;
    bool allowed = WriteAllowed();
    while (left > 0) {
        ssize_t done = allowed ? ::pwrite(file.fd, data, left, offset) : -1;
        if (done <= 0) {
            // The page stays in the cache, still dirty: nothing written before
            // is lost, and a later flush writes it when the disk has room.
            file.dirtyLo[slot] = lo;
            file.dirtyHi[slot] = hi;
            return Failed(file, "Запись файла");
        }
        data += done;
        left -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

// The slot holding page, loaded from the file if needed; -1 on failure.
int LoadPage(RecordFile& file, int64_t page) {
    int slot = static_cast<int>(page % file.pageSlots);
    if (file.slotPage[slot] == page) return slot;
    if (file.slotPage[slot] >= 0 && !FlushSlot(file, slot)) return -1;
    unsigned char* data = SlotData(file, slot);
    size_t size = static_cast<size_t>(file.pageRecords) * file.recordSize;
    off_t offset = static_cast<off_t>(page * file.pageRecords) * file.recordSize;
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(file.fd, data + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            file.slotPage[slot] = -1;
            Failed(file, "Чтение файла");
            return -1;
        }
        if (n == 0) break;  // past the end of the file: the rest reads as zeros
        got += static_cast<size_t>(n);
    }
    std::memset(data + got, 0, size - got);
    file.slotPage[slot] = page;
    file.dirtyLo[slot] = kCleanLo;
    file.dirtyHi[slot] = kCleanHi;
    return slot;
}

// Walks file records [first, first + count) page by page, loading each page
// into the cache: chunk(records, slot, at, n, done) for the n records from
// position at of the page in slot, with done records of the walk before them.
template <typename Chunk>
bool ForPageChunks(RecordFile& file, int64_t first, int64_t count, Chunk chunk) {
    for (int64_t done = 0; done < count;) {
        int64_t page = (first + done) / file.pageRecords;
        int at = static_cast<int>(first + done - page * file.pageRecords);
        int n = static_cast<int>(std::min<int64_t>(count - done, file.pageRecords - at));
        int slot = LoadPage(file, page);
        if (slot < 0) return false;
        chunk(SlotData(file, slot) + static_cast<size_t>(at) * file.recordSize, slot, at, n, done);
        done += n;
    }
    return true;
}

}  // namespace

// Counts one write-side operation; false when it is the one told to fail.
bool DiskWriteAllowed() {
    ++writeCount;
    if (faultAt == 0 || writeCount != faultAt) return true;
    faultAt = 0;
    return false;
}

void SetRecordFileFault(long k) { faultAt = k > 0 ? writeCount + k : 0; }
long RecordFileWriteCount() { return writeCount; }

void RecordFileInit(RecordFile& file, const char* fileName, int recordSize, int pageRecords,
                    int pageSlots) {
    file.fileName = fileName;
    file.recordSize = recordSize;
    file.pageRecords = pageRecords;
    file.pageSlots = pageSlots;
}

bool RecordFileIsOpen(const RecordFile& file) { return file.fd >= 0; }

void RecordFileClose(RecordFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
    file.recordEnd = 0;
    file.cache.clear();
    file.cache.shrink_to_fit();
    file.slotPage.clear();
    file.dirtyLo.clear();
    file.dirtyHi.clear();
}

// A file made under an earlier run directory went with it.
static bool InThisRunDirectory(const RecordFile& file) {
    return file.generation == RunDirectoryGeneration();
}

void RecordFileDelete(RecordFile& file) {
    bool existed = file.fd >= 0 && InThisRunDirectory(file);
    RecordFileClose(file);
    if (existed) RemoveRunFile(file.fileName);
}

void DeleteCreatedRecordFiles() { RemoveRunDirectory(); }

bool RecordFileCreate(RecordFile& file) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = WriteAllowed() ? CreateRunFile(file.fileName) : -1;
    if (file.fd >= 0) {
        file.path = RunDirectoryPath() + "/" + file.fileName;
        file.generation = RunDirectoryGeneration();
    }
    file.recordEnd = 0;
    file.cache.assign(static_cast<size_t>(file.pageRecords) * file.recordSize * file.pageSlots, 0);
    file.slotPage.assign(file.pageSlots, -1);
    file.dirtyLo.assign(file.pageSlots, kCleanLo);
    file.dirtyHi.assign(file.pageSlots, kCleanHi);
    if (file.fd < 0) return Failed(file, "Открытие файла");
    return true;
}

bool RecordFileRead(RecordFile& file, int64_t first, int64_t count, void* out) {
    if (file.fd < 0) return Failed(file, "Файл не открыт");
    if (first < 0 || count < 0 || first + count > file.recordEnd)
        return Failed(file, "Чтение файла");
    unsigned char* dst = static_cast<unsigned char*>(out);
    size_t size = static_cast<size_t>(file.recordSize);
    return ForPageChunks(file, first, count,
                         [&](const unsigned char* records, int, int, int n, int64_t done) {
                             std::memcpy(dst + done * size, records, n * size);
                         });
}

bool RecordFileWrite(RecordFile& file, int64_t first, int64_t count, const void* in) {
    if (file.fd < 0) return Failed(file, "Файл не открыт");
    if (first < 0 || count < 0) return Failed(file, "Запись файла");
    const unsigned char* src = static_cast<const unsigned char*>(in);
    size_t size = static_cast<size_t>(file.recordSize);
    return ForPageChunks(file, first, count,
                         [&](unsigned char* records, int slot, int at, int n, int64_t done) {
                             std::memcpy(records, src + done * size, n * size);
                             file.dirtyLo[slot] = std::min(file.dirtyLo[slot], at);
                             file.dirtyHi[slot] = std::max(file.dirtyHi[slot], at + n - 1);
                             // Records skipped over read back as zeros, as the
                             // file extended over them.
                             file.recordEnd = std::max(file.recordEnd, first + done + n);
                         });
}

bool RecordFileFlush(RecordFile& file) {
    if (file.fd < 0) return true;
    bool ok = true;
    for (int slot = 0; slot < file.pageSlots; ++slot)
        if (file.slotPage[slot] >= 0 && !FlushSlot(file, slot)) ok = false;
    return ok;
}

}  // namespace base
