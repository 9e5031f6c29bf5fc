// The engine's error codes. Every failure the engine reports carries one of
// these; cairn_error.cpp turns a code and the session's context into its text.
#pragma once

namespace cairn {

inline constexpr int kErrBeginningOfFile = 8705;
inline constexpr int kErrEndOfFile = 8706;
inline constexpr int kErrKeyNotFound = 8708;
inline constexpr int kErrRecordNotFound = 8710;
inline constexpr int kErrEndOfBlob = 8711;
inline constexpr int kErrHeaderCorrupt = 8961;
inline constexpr int kErrRecordBuffersCorrupt = 8962;
inline constexpr int kErrBlobBuffersCorrupt = 8963;
inline constexpr int kErrIndexPagesCorrupt = 8965;
// A read that returns fewer bytes than asked, unless short reads are allowed.
inline constexpr int kErrReadFailed = 9217;
// Write failures the file system reports as unknown are raised as this, with the OS error kept.
inline constexpr int kErrWriteFailed = 9218;
// Raised when a file or a memory file cannot be deleted.
inline constexpr int kErrCannotDelete = 9220;
inline constexpr int kErrHeaderAccess = 9221;
inline constexpr int kErrMaxRecordSize = 9477;
inline constexpr int kErrFileFull = 9479;
inline constexpr int kErrTooManyFilters = 9482;
inline constexpr int kErrIndexLimits = 9487;
inline constexpr int kErrFieldLimits = 9492;
inline constexpr int kErrTooManyBlobs = 9494;
inline constexpr int kErrBlobFieldsOrBlockSize = 9498;
inline constexpr int kErrDuplicateKey = 9729;
inline constexpr int kErrBelowMinimum = 9730;
inline constexpr int kErrAboveMaximum = 9731;
inline constexpr int kErrValueRequired = 9732;
inline constexpr int kErrInvalidField = 9985;
inline constexpr int kErrPrimaryIndexExists = 9993;
inline constexpr int kErrInvalidBlobOffset = 9998;
inline constexpr int kErrInvalidFieldDefinition = 10000;
inline constexpr int kErrInvalidValidityCheck = 10006;
inline constexpr int kErrIndexNameMissing = 10010;
inline constexpr int kErrPasswordInvalid = 10015;
inline constexpr int kErrInvalidIndexName = 10022;
inline constexpr int kErrInvalidIndexField = 10023;
inline constexpr int kErrInvalidKeySize = 10026;
inline constexpr int kErrIndexExists = 10027;
inline constexpr int kErrInvalidBlobLength = 10029;
inline constexpr int kErrInvalidBlobHandle = 10030;
// Raised by TFileHandler when a setting that needs a closed file is changed while it is open.
inline constexpr int kErrFileInUse = 10031;
inline constexpr int kErrInvalidFieldName = 10038;
// ActivateFilter in the table's filter code takes this status as the cue to compile the filter
// again and retry the activation.
inline constexpr int kErrInvalidFilterHandle = 10050;
inline constexpr int kErrInvalidFilterExpression = 10051;
inline constexpr int kErrCannotRemovePrimary = 10055;
inline constexpr int kErrFileLocked = 10241;
inline constexpr int kErrCannotUnlock = 10242;
inline constexpr int kErrLockFailure = 10249;
// TFileHandler::Create raises this unless the handler is set exclusive.
inline constexpr int kErrMustBeExclusive = 10253;
inline constexpr int kErrRecordInUse = 10258;
// A table open fails with this at once when its password is missing and no password dialog is
// installed.
inline constexpr int kErrPasswordRequired = 10498;
inline constexpr int kErrInvalidBlobField = 10753;
inline constexpr int kErrNotInitialized = 10758;
// Raised when a disk file to open does not exist, or a read-only OpenOrCreate finds none.
inline constexpr int kErrInvalidPath = 11010;
inline constexpr int kErrTooManyFiles = 11012;
// Writes through a read-only handler raise this; as a lock status it makes LockRange return false.
inline constexpr int kErrAccessDenied = 11013;
// Any I/O through a handler that is not open.
inline constexpr int kErrInvalidHandle = 11014;
inline constexpr int kErrOutOfMemory = 11016;
inline constexpr int kErrInvalidMemoryLength = 11017;
inline constexpr int kErrDeviceAccessDenied = 11023;
inline constexpr int kErrFileMoved = 11025;
// Raised when renaming a file fails.
inline constexpr int kErrUnknownOsError = 11047;
inline constexpr int kErrSql = 11949;
inline constexpr int kErrWrongVersion = 12035;
inline constexpr int kErrInvalidIndexFieldType = 12292;
inline constexpr int kErrLanguageDriver = 15878;

}  // namespace cairn
