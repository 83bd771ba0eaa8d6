#pragma once

// Hands the heap's free pages back to the system.
//
// The allocator keeps freed memory for reuse, and a long-lived program that
// builds and drops large transient things (a panel's widgets and images, the
// day's rows, the start-up work) keeps paying for its peak. Called after such
// a peak, at moments when nobody waits on the program; a no-op where the C
// library offers no way to do it.
void returnFreeMemory();
