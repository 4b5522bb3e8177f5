// platform/threads.h: small helpers of worker threads: names that debuggers
// and crash reports show, the lowest scheduling priority, joining, the
// per-thread apartment scope of the worker bodies, and the allocator set
// for many threads.
#pragma once

#include <thread>
#include <vector>

namespace platform {

// Names the calling thread. Names are cut to the system's 15 bytes, at a
// character boundary of the UTF-8 text. Null or empty names do nothing;
// failures are ignored. The process's first thread keeps its name: it is
// the name ps, top and the desktop show for the whole program.
void set_thread_name(const char* name);

// Gives the calling thread the lowest priority of the program's workers:
// nice 10, or leaves it when it is already nicer. Failures are ignored.
void set_lowest_priority();

// Gives the calling thread the priority of background indexing: the
// workers' nice 10 (as set_lowest_priority) and the idle I/O class, so its
// disk reads wait for every other process. Failures are ignored.
void set_idle_priority();

// Sets the allocator for workers that each allocate and free pictures of
// up to some MB per file (decoded thumbnails, their turned and scaled
// copies): such blocks come from the threads' heaps, not from mappings of
// their own, and freed memory is given back to the system only past 16 MB
// at a heap's top. Unmapping is what serialises such threads: each unmap
// stops every thread of the process to flush its address cache, and the
// next block faults its pages in again. Call once at start, before
// threads; failures are ignored.
void tune_allocator_for_workers();

// The cores this process may run on (its CPU affinity, as `taskset`
// sets it), at least 1; the machine's count when the affinity is unknown.
unsigned usable_cores();

// Joins the threads first to last, then empties the vector. Throws
// std::system_error when a thread cannot be joined.
void join_all(std::vector<std::thread>& threads);

// The scope in which a worker serves its queue. Worker bodies hold one for
// the thread's life; Linux needs no per-thread set-up, so it holds nothing.
class com_scope final {
public:
    com_scope();
    ~com_scope();
    com_scope(const com_scope&) = delete;
    com_scope& operator=(const com_scope&) = delete;
};

}  // namespace platform
