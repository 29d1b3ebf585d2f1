// The paged record stores of the scheme: a store keeps its first records
// in memory and the rest in its overflow file (base/record_file.h) in the
// run's private directory.
//
// Failures (cannot create, read or write the file, a record that was never
// written, a negative index) are reported through the error channel with the
// operation's name ("UZEL_PUT-Открытие файла") and set the store error flag
// (StoreFailed in scheme.h); the request is then not carried out.
#pragma once

#include <cstdint>

#include "base/record_file.h"

namespace model {

// The record-file operations with a failure reported under op (once, until
// the store error flag is cleared) and the flag set. The prism store and
// the matrix store use them for their own files.
bool StoreFileCreate(base::RecordFile& file, const char* op);
bool StoreFileRead(base::RecordFile& file, int64_t first, int64_t count, void* out, const char* op);
bool StoreFileWrite(base::RecordFile& file, int64_t first, int64_t count, const void* in,
                    const char* op);
bool StoreFileFlush(base::RecordFile& file, const char* op);

// Reports a store failure once: "OP-what" through the error channel, unless
// the error flag is already set; then sets the flag.
void ReportStoreError(const char* op, const char* whatUtf8);

// A paged record store: indices 0..limit in memory, index i > limit is file
// record i - limit.
struct PagedStore {
    const char* getName = "";  // operation names for messages
    const char* putName = "";
    int limit = 0;
    unsigned char* memory = nullptr;  // (limit + 1) records
    base::RecordFile file;
};

bool StoreGet(PagedStore& store, int index, void* record);
bool StorePut(PagedStore& store, int index, const void* record);
// Records first .. first + count - 1 in one go: the memory part copied at
// once, the file part in one transfer through its cache.
bool StoreGetRange(PagedStore& store, int first, int count, void* records);
bool StorePutRange(PagedStore& store, int first, int count, const void* records);

// Writes the cached records of the three scheme stores to their files.
void FlushStores();

}  // namespace model
