// How the program's heap keeps the memory it frees. Set once, first thing
// in main, before any thread starts.
#pragma once

// A card batch frees and takes again the same megabytes page after page
// (the PDF writer's buffers and compression streams, the pictures of a
// card): the heap keeps what it frees for the next page instead of giving
// it back to the system and faulting in fresh pages again.
void KeepFreedHeap();
