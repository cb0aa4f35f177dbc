#pragma once

namespace Kvelar {

// Called first in main(): game trees are read on several threads, each
// allocating tens of megabytes in small pieces. With the C library's
// defaults each thread's heap grows a few pages at a time, thousands of
// times a read, and every step stalls the other threads' page faults;
// asked to grow in large steps (address space only, no memory is used
// until touched), a read of both trees of a diff takes a quarter less.
void tuneAllocatorForThreads();

} // namespace Kvelar
