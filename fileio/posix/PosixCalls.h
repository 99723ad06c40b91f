#pragma once

#include "FileError.h"

#include <sys/types.h>

namespace FileIo {

// A stat() mode as a kind.
FileKind kindOfMode(mode_t mode);
// Syncs what is open at fd (its data only, where the system can tell that
// apart): 0, or the errno value. A file system that cannot sync is no
// reason to fail a merge, so that counts as done.
int syncDescriptor(int fd, bool dataOnly);

} // namespace FileIo
