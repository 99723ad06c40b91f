#pragma once

#include <QString>

namespace FileIo {

// What a path names; only Regular is merged.
enum class FileKind : quint8 { Missing, Regular, Folder, Device, Fifo, Socket, Other };

// Why a file call failed, as facts for whoever puts it into words: every back
// end reports through this one type.
struct FileError
{
    // The call that failed.
    enum class Operation : quint8 {
        None,
        Examine, // what the path names (stat, attributes)
        Open, // an input, for reading
        Read,
        Resolve, // the output's name, through symbolic links
        Create, // the output's temporary file
        Write,
        Sync, // the output's bytes to the disk
        Close,
        Rename, // the temporary file over the target
    };
    // Which system's numbers code is.
    enum class CodeKind : quint8 { None, Errno, Windows };

    QString path; // the file the call was about; empty where it had no name
    Operation operation = Operation::None;
    int code = 0;
    CodeKind codeKind = CodeKind::None;
    // Set when the file exists but is no plain file; the code is then the
    // failed call's, if any.
    FileKind kind = FileKind::Regular;
    // The name could not stand for its file (see nameIsUsable()); code is 0.
    bool unusableName = false;
    // The drive ("Q:") or network share (\\server\share) the path starts
    // with, where that does not exist; empty otherwise.
    QString missingRoot;
    // The output exists and is marked read-only (on Windows its attribute; on
    // POSIX no write permission for us, or none for anyone); code is 0.
    bool readOnly = false;
    QString systemText; // the system's own wording, as a fallback

    // code in errno terms, whichever system gave it; 0 when it has none.
    int errnoCode() const;
};

// A Windows error code (GetLastError()) in errno terms, 0 where none fits.
int errnoForWindowsCode(int code);

} // namespace FileIo
