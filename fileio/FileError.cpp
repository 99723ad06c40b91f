/*
 * Puts error codes from either system into errno terms, so that one set of checks serves every
 * back end. An errno value passes through unchanged, while a Windows code goes through a
 * many-to-one table: 39 and 112 both come out as ENOSPC. The stored code is left as it was, so the
 * finer distinction is still there.
 */
#include "FileError.h"

#include <cerrno>

namespace FileIo {

namespace {

// Windows' codes are fixed numbers (winerror.h); naming them here keeps the
// table on every build, where the Linux tests can check it.
enum WindowsCode : int {
    FileNotFound = 2,
    PathNotFound = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    NotEnoughMemory = 8,
    OutOfMemory = 14,
    InvalidDrive = 15,
    WriteProtect = 19,
    Crc = 23,
    SectorNotFound = 27,
    WriteFault = 29,
    ReadFault = 30,
    GenFailure = 31,
    SharingViolation = 32,
    LockViolation = 33,
    HandleDiskFull = 39,
    BadNetPath = 53,
    BadNetName = 67,
    DiskFull = 112,
    FilenameExcedRange = 206,
    FileTooLarge = 223,
    Directory = 267,
    UserMappedFile = 1224,
};

} // namespace

int errnoForWindowsCode(int code)
{
    switch (code) {
    case FileNotFound:
    case PathNotFound:
    case InvalidDrive:
    case BadNetPath:
    case BadNetName:
        return ENOENT;
    case Directory:
        return ENOTDIR;
    case AccessDenied:
        return EACCES;
    // The file is in use: open without sharing, locked in part, or mapped into memory.
    case SharingViolation:
    case LockViolation:
    case UserMappedFile:
        return EBUSY;
    case DiskFull:
    case HandleDiskFull:
        return ENOSPC;
    case FileTooLarge:
        return EFBIG;
    case FilenameExcedRange:
        return ENAMETOOLONG;
    case WriteProtect:
        return EROFS;
    case NotEnoughMemory:
    case OutOfMemory:
        return ENOMEM;
    case TooManyOpenFiles:
        return EMFILE;
    case Crc:
    case ReadFault:
    case WriteFault:
    case SectorNotFound:
    case GenFailure:
        return EIO;
    // Here 0 means no errno fits, not success; the caller still has the original code and
    // systemText.
    default:
        return 0;
    }
}

int FileError::errnoCode() const
{
    switch (codeKind) {
    case CodeKind::Errno:
        return code;
    case CodeKind::Windows:
        return errnoForWindowsCode(code);
    // No default label, so compilers can warn when a new CodeKind is not handled.
    case CodeKind::None:
        break;
    }
    return 0;
}

} // namespace FileIo
