#pragma once

// The file functions of the script library.
//
// File names are texts; "\" counts as "/", and a name that neither starts
// with "/" nor contains ":" lies under AppPath() (the program folder, which is
// where relative names pointed when the program started from its folder).

#include <cstdint>

#include "text/variant.h"

namespace leafcast {

// getdirs / getfiles: names of the folders / files of a folder that match the
// mask, joined by "||"; hidden entries never appear; "" for a missing folder.
Text GetDirs(TextView source_path);
Text GetFiles(TextView source_path, TextView mask);

// getfilesize: the size of the first entry matching the path (its last part
// may hold "*" and "?"), as the low 32 bits taken signed; 0 for a folder, -1
// when nothing matches.
int32_t GetFileSize(TextView file_path);

// fileexists: an existing entry that is not a folder.
bool FileExists(TextView file_path);

// deletefile: true when the file was deleted (a folder is not).
bool DeleteFile(TextView file_path);

// renamefile: renames or moves a file or folder; never replaces an existing
// target. True on success.
bool RenameFile(TextView old_file, TextView new_file);

// getfiletime through FileUnixTime: the creation (0), last-write (1) or
// last-access (2) time of the first entry matching the path, in the local
// clock of today's offset from UTC, to the even second below, counted as
// seconds since 1970 as if it were UTC, plus timezone hours, as 32 bits. 0
// when nothing matches. Throws FunctionError("Invalid argument to date
// encode") for another time type or a time outside 1980..2107. Where the file
// system keeps no creation time, the last-write time stands in for it.
int32_t FileUnixTime(TextView file_path, int32_t time_type, int32_t timezone_hours);

// getfiledir / getfileext / getfilename: the parts of a path or URL, "\"
// counting as "/", split at the last "/" or ":" (the folder keeps it) and, for
// the extension, at the last "." after it (the dot included).
Text GetFileDir(TextView file_path);
Text GetFileExt(TextView file_path);
Text GetFileName(TextView file_path);

// readfile: the whole file's text (byte-order mark, else UTF-8 when it is
// valid non-ASCII UTF-8, else GBK) as GBK bytes, or as UTF-8 bytes when GBK
// cannot hold the text; "" for a missing file and after any error.
ByteString ReadFileValue(TextView file_path);

// savefile: the body's bytes written as they are (replacing, or appending);
// the folder is created; false on any error.
bool SaveFileValue(TextView file_path, const Variant& body, bool append);

// savefile2: the body's text written as UTF-8 (replacing) or appended as
// 7-bit ASCII; throws FileError when the write fails.
bool SaveFile2Value(TextView file_path, const Variant& body, bool append);

}  // namespace leafcast
