// A table's files as a whole: the data, index and BLOB files, and the
// journal beside them. A table is copied or deleted only while nobody has
// it open: every file is first opened exclusively, which fails with 11013
// while any cursor of any process, on any machine that shares the folder,
// has it open, and then nothing is copied or deleted.
#pragma once

#include <string>

namespace cairn {

// Deletes the table's files. The data file must exist (11010 otherwise); an
// index or BLOB file or a journal that is missing is skipped. While another
// user has the table open, raises 11013 naming the file in use, and every
// file stays.
void DeleteTable(const std::string& table_name);

// Makes `destination` a byte-for-byte copy of the table `source`: its data,
// index and BLOB files, and its journal when there is one, so that a change
// a writer that died left half made is rolled back in the copy too when it
// is opened. Raises 11013 while another user has the source open, and an
// error of the copy's own files (for example 11013 while one of them is
// open); a copy that fails leaves no file of the destination behind.
void CopyTable(const std::string& source, const std::string& destination);

}  // namespace cairn
