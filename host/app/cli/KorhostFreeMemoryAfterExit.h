#pragma once

// Lets korhost end at once, whatever the size of the model it held. The kernel frees a process's
// memory page by page as the process ends (some 17 ms per 100 MB on a virtual machine), so the
// time from the result line to the end would grow with the model. A child that shares korhost's
// address space, and no file or signal of it, takes the last hold on that memory and lets go only
// once korhost has ended: the memory is then freed behind the end, as the browser's profile is
// removed behind it. Call it last, once every result is written; when the child cannot be made,
// korhost ends as before.
void KorhostFreeMemoryAfterExit();
