/*
 * Raises engine errors in two steps. StoreAndRaise records the code, an OS error number, and the
 * file, field, index and text strings in the current file session's error context, each string cut
 * to 255 characters. It then throws ECairnEngineError, whose constructor calls ErrorText to build
 * the message from that same context. The strings must therefore be stored before the exception is
 * built. Check throws without storing, so its text uses whatever context the last stored error
 * left. With no current session, ErrorText uses an empty context.
 */
#include "engine/core/cairn_error.h"

#include "engine/core/file_session.h"

namespace cairn {
namespace {

// The message is the prefix, the code, a space and then the text. Example: code 42 with text T
// gives "Cairn Engine Error # 42 T".
const char kMessagePrefix[] = "Cairn Engine Error # ";

// Builds the full (uncut) text of `code` from a session's context.
std::string BuildText(int code, const TErrorContext& c) {
  // Each case uses only the strings it names. An unset string leaves a gap: kErrKeyNotFound with
  // an empty index gives "Key not found in index  of data file X".
  const std::string& file = c.file;
  const std::string& field = c.field;
  const std::string& index = c.index;
  switch (code) {
    case kErrBeginningOfFile:
      return "Beginning of file encountered in data file " + file;
    case kErrEndOfFile:
      return "End of file encountered in data file " + file;
    case kErrKeyNotFound:
      return "Key not found in index " + index + " of data file " + file;
    case kErrRecordNotFound:
      return "Record not found in data file " + file;
    case kErrEndOfBlob:
      return "End of blob data in data file " + file + " reached prematurely";
    case kErrHeaderCorrupt:
      return "Header information corrupt in data file " + file;
    case kErrRecordBuffersCorrupt:
      return "Data record buffers corrupt in data file " + file;
    case kErrBlobBuffersCorrupt:
      return "BLOB block buffers corrupt in data file " + file;
    case kErrIndexPagesCorrupt:
      return "Index page buffers corrupt in data file " + file;
    case kErrReadFailed:
      return "Error reading from data file " + file;
    case kErrWriteFailed:
      return "Error writing to data file " + file;
    case kErrCannotDelete:
      return "Cannot delete data file " + file;
    case kErrHeaderAccess:
      return "Error accessing file header information for data file " + file;
    case kErrMaxRecordSize:
      return "Maximum record size exceeded in data file " + file;
    case kErrFileFull:
      return "The data file " + file + " is full and cannot contain any more data";
    case kErrTooManyFilters:
      return "Too many filters defined for data file " + file;
    case kErrIndexLimits:
      return "Maximum or minimum limits on number of indexes or fields in an index exceeded in "
             "data file " +
             file;
    case kErrFieldLimits:
      return "Maximum or minimum limits on number of fields or field size exceeded in data file " +
             file;
    case kErrTooManyBlobs:
      return "Too many blobs opened in data file " + file;
    case kErrBlobFieldsOrBlockSize:
      return "Too many blob fields or invalid blob block size specified for data file " + file;
    case kErrDuplicateKey:
      return "Duplicate key found in index " + index + " of data file " + file;
    case kErrBelowMinimum:
      return "The value for the field " + field + " in data file " + file +
             " is below the minimum " + "allowable value";
    case kErrAboveMaximum:
      return "The value for the field " + field + " in data file " + file +
             " is above the maximum " + "allowable value";
    case kErrValueRequired:
      return "A value must be provided for the field " + field + " in data file " + file;
    case kErrInvalidField:
      return "Invalid field number or name " + field + " specified for data file " + file;
    case kErrPrimaryIndexExists:
      return "A primary index is already defined for data file " + file + " and cannot be added " +
             "again";
    case kErrInvalidBlobOffset:
      return "Invalid blob offset into data file " + file + " specified";
    case kErrInvalidFieldDefinition:
      return "Invalid field definition specified for the field " + field + " in data file " + file;
    case kErrInvalidValidityCheck:
      return "Invalid default, min or max validity check, or expression specified for " + field +
             " in data file " + file;
    case kErrIndexNameMissing:
      return "The secondary index name is missing or not specified for data file " + file;
    case kErrPasswordInvalid:
      return "Password provided for data file " + file + "is invalid";
    case kErrInvalidIndexName:
      return "Invalid secondary index name " + index + " specified " + "for data file " + file;
    case kErrInvalidIndexField:
      return "Invalid field number " + field + " specified in " + "index " + index +
             " for data file " + file;
    case kErrInvalidKeySize:
      return "Invalid key size specified in index " + index + " for data file " + file;
    case kErrIndexExists:
      return "The secondary index " + index + " already exists for data file " + file;
    case kErrInvalidBlobLength:
      return "Invalid blob length in data file " + file;
    case kErrInvalidBlobHandle:
      return "Invalid blob handle for data file " + file + " specified";
    case kErrFileInUse:
      return "Data file " + file + " is already in use";
    case kErrInvalidFieldName:
      return "Invalid or duplicate field name " + field + " specified for data file " + file;
    case kErrInvalidFilterHandle:
      return "Invalid filter handle specified for data file " + file;
    case kErrInvalidFilterExpression:
      return "Invalid filter expression specified for data file " + file;
    case kErrCannotRemovePrimary:
      return "The primary index cannot be removed from data file " + file;
    case kErrFileLocked:
      return "The data file " + file + " is already locked by another user";
    case kErrCannotUnlock:
      return "Cannot unlock data file or record in data file " + file;
    case kErrLockFailure:
      return "General lock failure with data file " + file;
    case kErrMustBeExclusive:
      return "Data file " + file + " must be opened exclusively";
    case kErrRecordInUse:
      return "Record in data file " + file + " is in use by another user";
    case kErrPasswordRequired:
      return "Insufficient rights to data file " + file + ", a password is required";
    case kErrInvalidBlobField:
      return "Invalid blob field " + field + " specified for data file " + file;
    case kErrNotInitialized:
      return "Cairn engine not initialized";
    case kErrInvalidPath:
      return "Invalid path or file name for data file " + file;
    case kErrTooManyFiles:
      return "Too many files open while attempting to open data file " + file;
    case kErrAccessDenied:
      return "Access denied to data file " + file;
    case kErrInvalidHandle:
      return "Invalid file handle for data file " + file;
    case kErrOutOfMemory:
      return "There is insufficient operating system memory available for the current operation";
    case kErrInvalidMemoryLength:
      return "Invalid length for in-memory data file " + file;
    case kErrDeviceAccessDenied:
      return "Access denied to logical operating system device for data file " + file;
    case kErrFileMoved:
      return "Data file " + file + " has been moved";
    // os_error is set only through RaiseOsError; errors raised by RaiseError carry 0 here.
    case kErrUnknownOsError:
      return "An unknown operating system error #" + std::to_string(c.os_error) +
             " occurred with data file " + file;
    // This is the only case that reads c.text.
    case kErrSql:
      return "SQL - " + c.text;
    case kErrWrongVersion:
      return "Data file " + file + " is not the correct version";
    case kErrInvalidIndexFieldType:
      return "Invalid field type specified for index " + index + " in data file " + file;
    case kErrLanguageDriver:
      return "The language driver for data file " + file + " is not available or installed";
    // Covers every code not listed above, including 0.
    default:
      return "Unknown error occurred with data file " + file;
  }
}

// Engine strings are counted strings of at most 255 characters.
std::string CountedString(std::string_view s) {
  // substr clamps to the string's length, so shorter strings pass whole, while a 300-character
  // name keeps its first 255.
  return std::string(s.substr(0, 255));
}

[[noreturn]] void StoreAndRaise(int code, int os_error, std::string_view file,
                                std::string_view field, std::string_view index,
                                std::string_view text) {
  // kErrNotInitialized leaves the context untouched, because per the header there is no session to
  // hold it. The exception is still thrown.
  if (code != kErrNotInitialized) {
    TErrorContext& context = TFileSession::Current()->Context();
    // Resetting first clears anything an earlier error stored that this one does not set.
    context = TErrorContext{};
    // Both numbers are narrowed to 16 bits, so a value above 65535 keeps only its low 16 bits.
    context.error_code = static_cast<uint16_t>(code);
    context.os_error = static_cast<uint16_t>(os_error);
    context.file = CountedString(file);
    context.field = CountedString(field);
    context.index = CountedString(index);
    context.text = CountedString(text);
  }
  // The throw comes after the context is filled, because the constructor reads the context to
  // build its text.
  throw ECairnEngineError(code);
}

}  // namespace

// The text is cut after it is built, so a long file name can push the end of the message off.
// Example: a 200-character path in the end-of-file text leaves only the first 127 characters,
// ending inside the path.
std::string ErrorText(int code) {
  const TFileSession* session = TFileSession::CurrentOrNull();
  std::string text = BuildText(code, session ? session->Context() : TErrorContext{});
  if (text.size() > kMaxErrorTextLength) text.resize(kMaxErrorTextLength);
  return text;
}

// Delegating builds the text once and uses it for both the message and the errors_ entry.
ECairnEngineError::ECairnEngineError(int code) : ECairnEngineError(code, ErrorText(code)) {}

// This constructor stores exactly one entry, which ErrorCode's front() depends on.
ECairnEngineError::ECairnEngineError(int code, std::string text)
    : EDatabaseError(kMessagePrefix + std::to_string(code) + " " + text) {
  errors_.push_back(TCairnError{code, std::move(text)});
}

void RaiseError(int code, std::string_view file, std::string_view field, std::string_view index,
                std::string_view text) {
  StoreAndRaise(code, 0, file, field, index, text);
}

void RaiseOsError(int code, int os_error, std::string_view file) {
  StoreAndRaise(code, os_error, file, {}, {}, {});
}

// Status 0 means success. Any other status is thrown as its own code, and the context is left as
// it is.
void Check(int status) {
  if (status != 0) throw ECairnEngineError(status);
}

}  // namespace cairn
