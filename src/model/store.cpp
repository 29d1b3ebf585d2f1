#include "model/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "base/text.h"
#include "console/console.h"
#include "model/scheme.h"
#include "platform/device.h"

namespace model {

static bool storeError = false;

bool StoreFailed() { return storeError; }
void ClearStoreError() { storeError = false; }

void ReportStoreError(const char* op, const char* whatUtf8) {
    if (storeError) return;  // one message per failing operation is enough
    storeError = true;
    console::MessageLine(0, std::string(op) + "-" + base::cp866(whatUtf8));
    platform::Device.ReadKey();
}

void RecordFileInit(RecordFile& file, const char* fileName, int recordSize, int pageRecords,
                    int pageSlots) {
    file.fileName = fileName;
    file.recordSize = recordSize;
    file.pageRecords = pageRecords;
    file.pageSlots = pageSlots;
}

// The dirty range of a clean slot: empty, and any write widens it to its records.
constexpr int kCleanLo = INT_MAX, kCleanHi = -1;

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

bool RecordFileCreate(RecordFile& file, const char* op) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = ::open(file.fileName, O_RDWR | O_CREAT | O_TRUNC, 0644);
    file.recordEnd = 0;
    file.cache.assign(static_cast<size_t>(file.pageRecords) * file.recordSize * file.pageSlots, 0);
    file.slotPage.assign(file.pageSlots, -1);
    file.dirtyLo.assign(file.pageSlots, kCleanLo);
    file.dirtyHi.assign(file.pageSlots, kCleanHi);
    if (file.fd < 0) {
        ReportStoreError(op, "Открытие файла");
        return false;
    }
    return true;
}

static unsigned char* SlotData(RecordFile& file, int slot) {
    return file.cache.data() + static_cast<size_t>(slot) * file.pageRecords * file.recordSize;
}

static bool FlushSlot(RecordFile& file, int slot, const char* op) {
    int lo = file.dirtyLo[slot], hi = file.dirtyHi[slot];
    if (lo > hi) return true;
    file.dirtyLo[slot] = kCleanLo;
    file.dirtyHi[slot] = kCleanHi;
    const unsigned char* data = SlotData(file, slot) + static_cast<size_t>(lo) * file.recordSize;
    size_t left = static_cast<size_t>(hi - lo + 1) * file.recordSize;
    off_t offset =
        static_cast<off_t>(file.slotPage[slot] * file.pageRecords + lo) * file.recordSize;
    while (left > 0) {
        ssize_t done = ::pwrite(file.fd, data, left, offset);
        if (done <= 0) {
            file.slotPage[slot] = -1;  // the page's contents are lost with the write
            ReportStoreError(op, "Запись файла");
            return false;
        }
        data += done;
        left -= static_cast<size_t>(done);
        offset += done;
    }
    return true;
}

// The slot holding page, loaded from the file if needed; -1 on failure.
static int LoadPage(RecordFile& file, int64_t page, const char* op) {
    int slot = static_cast<int>(page % file.pageSlots);
    if (file.slotPage[slot] == page) return slot;
    if (file.slotPage[slot] >= 0 && !FlushSlot(file, slot, op)) return -1;
    unsigned char* data = SlotData(file, slot);
    size_t size = static_cast<size_t>(file.pageRecords) * file.recordSize;
    off_t offset = static_cast<off_t>(page * file.pageRecords) * file.recordSize;
    size_t got = 0;
    while (got < size) {
        ssize_t n = ::pread(file.fd, data + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0) {
            file.slotPage[slot] = -1;
            ReportStoreError(op, "Чтение файла");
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
static bool ForPageChunks(RecordFile& file, int64_t first, int64_t count, const char* op,
                          Chunk chunk) {
    for (int64_t done = 0; done < count;) {
        int64_t page = (first + done) / file.pageRecords;
        int at = static_cast<int>(first + done - page * file.pageRecords);
        int n = static_cast<int>(std::min<int64_t>(count - done, file.pageRecords - at));
        int slot = LoadPage(file, page, op);
        if (slot < 0) return false;
        chunk(SlotData(file, slot) + static_cast<size_t>(at) * file.recordSize, slot, at, n, done);
        done += n;
    }
    return true;
}

bool RecordFileRead(RecordFile& file, int64_t first, int64_t count, void* out, const char* op) {
    if (file.fd < 0) {
        ReportStoreError(op, "Файл не открыт");
        return false;
    }
    if (first < 0 || count < 0 || first + count > file.recordEnd) {
        ReportStoreError(op, "Чтение файла");
        return false;
    }
    unsigned char* dst = static_cast<unsigned char*>(out);
    size_t size = static_cast<size_t>(file.recordSize);
    return ForPageChunks(file, first, count, op,
                         [&](const unsigned char* records, int, int, int n, int64_t done) {
                             std::memcpy(dst + done * size, records, n * size);
                         });
}

bool RecordFileWrite(RecordFile& file, int64_t first, int64_t count, const void* in,
                     const char* op) {
    if (file.fd < 0) {
        ReportStoreError(op, "Файл не открыт");
        return false;
    }
    if (first < 0 || count < 0) {
        ReportStoreError(op, "Запись файла");
        return false;
    }
    const unsigned char* src = static_cast<const unsigned char*>(in);
    size_t size = static_cast<size_t>(file.recordSize);
    return ForPageChunks(file, first, count, op,
                         [&](unsigned char* records, int slot, int at, int n, int64_t done) {
                             std::memcpy(records, src + done * size, n * size);
                             file.dirtyLo[slot] = std::min(file.dirtyLo[slot], at);
                             file.dirtyHi[slot] = std::max(file.dirtyHi[slot], at + n - 1);
                             // Records skipped over read back as zeros, as the
                             // file extended over them.
                             file.recordEnd = std::max(file.recordEnd, first + done + n);
                         });
}

bool RecordFileFlush(RecordFile& file, const char* op) {
    if (file.fd < 0) return true;
    bool ok = true;
    for (int slot = 0; slot < file.pageSlots; ++slot)
        if (file.slotPage[slot] >= 0 && !FlushSlot(file, slot, op)) ok = false;
    return ok;
}

bool StoreGet(PagedStore& store, int index, void* record) {
    int size = store.file.recordSize;
    if (index < 0) {
        ReportStoreError(store.getName, "Номер записи вне границ");
        return false;
    }
    if (index <= store.limit) {
        std::memcpy(record, store.memory + static_cast<size_t>(index) * size, size);
        return true;
    }
    return RecordFileRead(store.file, static_cast<int64_t>(index) - store.limit, 1, record,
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
    if (!RecordFileIsOpen(store.file) && !RecordFileCreate(store.file, store.putName)) return false;
    return RecordFileWrite(store.file, static_cast<int64_t>(index) - store.limit, 1, record,
                           store.putName);
}

}  // namespace model
