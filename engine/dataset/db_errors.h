// The dataset layer's error texts, and the helpers that raise them as
// EDatabaseError. "%s" stands for one argument, filled in order.
#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/exception.h"

namespace cairn {

// Misuse of datasets and fields.
inline constexpr const char* SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr const char* SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr const char* SDataSetEmpty = "Cannot perform this operation on an empty dataset";
inline constexpr const char* SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr const char* SNotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* SRecordNotFound = "Record not found";
inline constexpr const char* SFieldNotFound = "Field '%s' not found";
inline constexpr const char* SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr const char* SDuplicateFieldName = "Duplicate field name '%s'";
inline constexpr const char* SFieldTypeMismatch =
    "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char* SFieldAccessError = "Cannot access field '%s' as type %s";
inline constexpr const char* SFieldRangeError =
    "%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr const char* SInvalidBoolValue = "'%s' is not a valid boolean value for field '%s'";
inline constexpr const char* SFieldValueCount = "Number of values does not match the fields '%s'";
inline constexpr const char* SNoBlobSupport = "Field '%s' has no BLOB stream";
inline constexpr const char* SIndexNotFound = "Index '%s' not found";
inline constexpr const char* SNoIndexForFields = "No index for fields '%s'";
inline constexpr const char* SCircularDataLink = "Circular datalinks are not allowed";

// Texts of the table component built on this layer.
inline constexpr const char* SNoTableName = "Missing table name.";
inline constexpr const char* SHandleError = "Error creating table handle.";
inline constexpr const char* SNotIndexField = "Field '%s' is not indexed and cannot be modified";
inline constexpr const char* SFieldIndexError = "Field index out of range";
inline constexpr const char* SIndexFieldMissing = "Cannot access index field '%s'";
inline constexpr const char* SNoFieldIndexes = "No index currently active";

// The silent exception: an operation given up on purpose (an error handler
// answered daAbort). Whoever shows errors to the user does not show it.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// `pattern` with each "%s" replaced by the next argument.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

[[noreturn]] void DatabaseError(std::string_view text);
[[noreturn]] void DatabaseErrorFmt(std::string_view pattern,
                                   std::initializer_list<std::string_view> args);

}  // namespace cairn

namespace cairn {

// Errors that happen where nobody can take them (a stream's destructor, an
// OnFilterRecord handler) go to the application's exception handler, which
// shows them: the program installs its general error display here at
// start-up. Until one is installed they go to stderr. An empty handler
// removes the installed one.
using TApplicationErrorHandler = std::function<void(const std::exception&)>;
void SetApplicationErrorHandler(TApplicationErrorHandler handler);
void ReportApplicationError(const std::exception& error);

}  // namespace cairn
