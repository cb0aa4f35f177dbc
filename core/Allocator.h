#pragma once

namespace Kvelar {

// Called first in main(): game trees are read on several threads, each
// allocating tens of megabytes in small pieces. With the C library's
// defaults each thread's heap grows a few pages at a time, thousands of
// times a read, and every step stalls the other threads' page faults.
// Asked to grow 8 MB at a time (address space: no memory is used until
// touched), a read takes a few calls where it took thousands; each heap
// then keeps up to that much of what it frees.
void tuneAllocatorForThreads();

} // namespace Kvelar
