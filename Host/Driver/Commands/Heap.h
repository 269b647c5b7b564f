// How this process's heap gets its memory, which is for the program to decide and not for a library.
#pragma once

namespace Driver {

// Sample tables and decoders' pictures are megabytes that are written as soon as they are allocated, and
// faulting them in by the small page can cost more than filling them. Call it before any thread starts.
// Where the allocator or the system can't do it, nothing changes.
void PutHeapOnHugePages();

} // namespace Driver
