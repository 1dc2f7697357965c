// How the tools' process keeps memory it has freed; one implementation per platform.
#pragma once

namespace sdf::tools {

// Keeps freed memory for the next allocation instead of handing it back at once: each entry
// of a package takes a few hundred KiB of buffers and gives them back, and returning them to
// the system and faulting them in again cost a small entry a quarter of its time (glibc
// returns what lies above 128 KiB). Nothing to do where the allocator keeps it anyway.
void KeepFreedMemory();

}  // namespace sdf::tools
