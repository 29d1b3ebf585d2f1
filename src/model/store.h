// Temporary files of fixed-size records and the paged record stores built
// on them. A store keeps its first records in memory and the rest in its
// overflow file in the current directory. File records go through a small
// write-back cache of pages of consecutive records, so that callers walking
// records in order pay one transfer per page instead of one seek per record.
//
// Failures (cannot create, read or write the file, a record that was never
// written, a negative index) are reported on the message line with the
// operation's name ("UZEL_PUT-Открытие файла") and set the store error flag
// (StoreFailed in scheme.h); the request is then not carried out.
#pragma once

#include <cstdint>
#include <vector>

namespace model {

struct RecordFile {
    const char* fileName = "";  // in the current directory
    int recordSize = 0;         // bytes
    int pageRecords = 0;        // records per cache page
    int pageSlots = 0;          // pages held in the cache (direct-mapped)

    int fd = -1;            // open file, -1 before the first create
    int64_t recordEnd = 0;  // records 0..recordEnd-1 have been written or span a gap
    std::vector<unsigned char> cache;
    std::vector<int64_t> slotPage;      // page held by each slot, -1 none
    std::vector<int> dirtyLo, dirtyHi;  // dirty record range within the page, lo > hi clean
};

// Sets the shape of the file (no file is touched).
void RecordFileInit(RecordFile& file, const char* fileName, int recordSize, int pageRecords,
                    int pageSlots);
// Creates or truncates the file and empties the cache. op names the
// operation for messages.
bool RecordFileCreate(RecordFile& file, const char* op);
bool RecordFileIsOpen(const RecordFile& file);
// Closes the file (left on disk) and drops the cache without writing it.
void RecordFileClose(RecordFile& file);
// count records starting at file record first. A read fails for a file
// never created or for records at or beyond recordEnd.
bool RecordFileRead(RecordFile& file, int64_t first, int64_t count, void* out, const char* op);
bool RecordFileWrite(RecordFile& file, int64_t first, int64_t count, const void* in,
                     const char* op);
// Writes every dirty page back to the file.
bool RecordFileFlush(RecordFile& file, const char* op);

// Reports a store failure once: message on row 0 ("OP-what") and a key
// wait, unless the error flag is already set; then sets the flag.
void ReportStoreError(const char* op, const char* whatUtf8);

// A paged record store: indices 0..limit in memory, index i > limit is file
// record i - limit.
struct PagedStore {
    const char* getName = "";  // operation names for messages
    const char* putName = "";
    int limit = 0;
    unsigned char* memory = nullptr;  // (limit + 1) records
    RecordFile file;
};

bool StoreGet(PagedStore& store, int index, void* record);
bool StorePut(PagedStore& store, int index, const void* record);

// Writes the cached records of the three scheme stores to their files.
void FlushStores();

}  // namespace model
