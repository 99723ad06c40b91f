#pragma once

#include "FileError.h"

#include <sys/types.h>

namespace FileIo {

// A stat() mode as a kind.
FileKind kindOfMode(mode_t mode);

} // namespace FileIo
