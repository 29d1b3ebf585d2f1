// Temporary files of fixed-size records. Every overflow file of the program
// (the scheme stores, the prism store, the matrix, the picture buffer) is
// one of these. Records go through a small write-back cache of pages of
// consecutive records, so that callers walking records in order pay one
// transfer per page instead of one seek per record.
//
// The files live in the run's private directory (base/run_directory.h),
// under their own names (UZEL.TMP, MAT.TMP ...), and go with it at every
// end of the program.
//
// The functions report nothing themselves: a failure returns false and
// leaves its description in RecordFile::failure, and the module that owns
// the file reports it under its own operation name ("UZEL_PUT-Запись файла").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace base {

struct RecordFile {
    const char* fileName = "";  // in the run directory
    std::string path;           // where it was created (absolute); "" before
    int generation = 0;         // of the run directory it was created in
    int recordSize = 0;         // bytes
    int pageRecords = 0;        // records per cache page
    int pageSlots = 0;          // pages held in the cache (direct-mapped)

    int fd = -1;            // open file, -1 before the first create
    int64_t recordEnd = 0;  // records 0..recordEnd-1 have been written or span a gap
    std::vector<unsigned char> cache;
    std::vector<int64_t> slotPage;      // page held by each slot, -1 none
    std::vector<int> dirtyLo, dirtyHi;  // dirty record range within the page, lo > hi clean
    const char* failure = "";           // what the last failure was (UTF-8), "" none
};

// Sets the shape of the file (no file is touched).
void RecordFileInit(RecordFile& file, const char* fileName, int recordSize, int pageRecords,
                    int pageSlots);
// Creates the file anew (empty) in the run directory and empties the cache.
bool RecordFileCreate(RecordFile& file);
bool RecordFileIsOpen(const RecordFile& file);
// Closes the file (left on disk) and drops the cache without writing it.
void RecordFileClose(RecordFile& file);
// Closes the file and deletes it.
void RecordFileDelete(RecordFile& file);
// Removes the run directory with every record file in it (the end of the
// program does it too, whatever the end).
void DeleteCreatedRecordFiles();
// count records starting at file record first. A read fails for a file
// never created or for records at or beyond recordEnd.
bool RecordFileRead(RecordFile& file, int64_t first, int64_t count, void* out);
bool RecordFileWrite(RecordFile& file, int64_t first, int64_t count, const void* in);
// Writes every dirty page back to the file. A page whose write fails stays
// cached and dirty, so a failure never loses records written before it.
bool RecordFileFlush(RecordFile& file);

// Tests only: the k-th disk write from now on (the creation of a file or
// a page written back, in any record file, or a write of a user's file)
// fails as on a full disk; 0
// switches the fault off. RecordFileWriteCount counts those writes, so a
// test can walk k over everything a command writes.
void SetRecordFileFault(long k);
long RecordFileWriteCount();
// The safe writes of the user's files (base/safe_write.h) count their
// writes here too: false when this one is told to fail.
bool DiskWriteAllowed();

}  // namespace base
