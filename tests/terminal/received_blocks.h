// Counts the heap blocks of received bytes that are still alive: blocks of one marked
// size, as the socket layer allocates them for the terminal (IpAllocReceivedCopy), are
// followed through the program's operator new[] and delete[].
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

constexpr size_t kMarkedBlockSize = 6143;

// The marked blocks allocated and not freed yet.
int LiveMarkedBlocks();
// Posts a marked block of received bytes to a terminal window, as the socket layer does.
void PostMarkedBlock(HWND terminal, char fill);
