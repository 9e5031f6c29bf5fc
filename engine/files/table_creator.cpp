/*
 * Validates a table definition and writes the three files of a new, empty table: the data file's
 * header and field descriptors, the index file's header page and the BLOB file's header.
 * CreateTable runs TTableBuilder in a fixed order. CheckOptions finds the locale, which
 * BuildFields needs to convert and parse the default and limit texts. BuildIndexes looks up the
 * fields already built, and Write encodes it all. A check that fails raises an error naming the
 * data file before Write creates any file.
 */
#include "engine/files/table_creator.h"

#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/cairn_error.h"
#include "engine/core/cipher.h"
#include "engine/core/date_time.h"
#include "engine/core/exception.h"
#include "engine/core/file_handler.h"
#include "engine/core/format_settings.h"
#include "engine/core/table_locale.h"
#include "engine/core/text.h"
#include "engine/core/text_convert.h"
#include "engine/files/bcd.h"
#include "engine/files/blob_header.h"
#include "engine/files/data_header.h"
#include "engine/files/field_descriptor.h"
#include "engine/files/index_header.h"
#include "engine/files/table_file_names.h"

namespace cairn {
namespace {

// These bounds apply only to a nonzero BLOB block size; 0 passes CheckOptions and is written as
// given.
constexpr int kMinBlockSize = 64;
constexpr int kMaxBlockSize = 65535;

// Checks that a default or limit text reads as a value of the field's type,
// as opening and posting will read it.
bool TextFitsType(const TFieldDescriptor& field, const std::string& text, bool is_default,
                  const TFormatSettings& settings) {
  // Keywords stand for the current moment only in a default; as a limit, "NOW" goes to the parser
  // like any other text.
  auto keyword = [&](const char* word) { return is_default && EqualsIgnoreCase(text, word); };
  try {
    switch (field.FieldType) {
      case TypeDate:
        if (!keyword("DATE")) TextToDate(text, settings);
        break;
      case TypeTime:
        if (!keyword("TIME")) TextToTime(text, settings);
        break;
      case TypeTimeStamp:
        // A TimeStamp default accepts any of the three keywords, a Date default only DATE and a
        // Time default only TIME.
        if (!keyword("NOW") && !keyword("DATE") && !keyword("TIME")) {
          TextToDateTime(text, settings);
        }
        break;
      case TypeBoolean:
        TextToBoolean(text);
        break;
      case TypeSmallInt:
      case TypeInteger:
      case TypeWord:
        TextToInteger(text);
        break;
      case TypeFloat:
        TextToFloat(text, settings);
        break;
      case TypeBCD: {
        int64_t stored;
        // A BCD text must also encode within the field's PhysDecimals; failing that returns false
        // without an exception.
        if (!EncodeBcd(TextToCurrency(text, settings), field.PhysDecimals, &stored)) return false;
        break;
      }
      // Strings, bytes, BLOBs and the other unlisted types take any text.
      default:
        break;
    }
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

class TTableBuilder {
 public:
  TTableBuilder(const std::string& table_name, const TTableDef& definition)
      : data_name_(ComposeTableFileName(table_name, ".DAT")), def_(definition) {}

  void BuildFields() {
    int running = kFirstFieldOffset;
    for (size_t i = 0; i < def_.fields.size(); ++i) {
      const TTableFieldDef& d = def_.fields[i];
      if (!IsValidName(d.name)) Fail(kErrInvalidFieldName, d.name);
      // Names are unique ignoring case: each is compared with all earlier ones, so the second of
      // "Name" and "NAME" fails.
      for (size_t j = 0; j < i; ++j) {
        if (EqualsIgnoreCase(def_.fields[j].name, d.name)) Fail(kErrInvalidFieldName, d.name);
      }
      TFieldDescriptor f;
      f.FieldNo = static_cast<int16_t>(i + 1);
      f.FieldName = d.name;
      // sub_type must fit the one-byte SubType field.
      if (d.type < TypeString || d.type > TypeVarBytes || d.sub_type < 0 || d.sub_type > 255) {
        Fail(kErrInvalidFieldDefinition, d.name);
      }
      f.FieldType = static_cast<uint8_t>(d.type);
      f.SubType = static_cast<uint8_t>(d.sub_type);
      bool sized = d.type == TypeString || d.type == TypeBytes || d.type == TypeVarBytes;
      // Only String, Bytes and VarBytes carry a declared size; other types store 0 and take
      // PhysSize from their type.
      if (sized && (d.size < 1 || d.size > kMaxFieldSize)) Fail(kErrInvalidFieldDefinition, d.name);
      if (d.type == TypeBCD && (d.decimals < 0 || d.decimals > 9)) {
        Fail(kErrInvalidFieldDefinition, d.name);
      }
      f.Size = static_cast<uint8_t>(sized ? d.size : 0);
      f.Decimals = static_cast<uint8_t>(d.type == TypeBCD ? d.decimals : 0);
      f.PhysSize = static_cast<uint8_t>(PhysicalSize(f.FieldType, f.Size));
      f.PhysDecimals = f.Decimals;
      f.Required = d.required ? 1 : 0;
      // The texts arrive in UTF-8; a table with a locale keeps them, as its
      // strings, in the locale's code page and reads them with its formats.
      const TFormatSettings& settings = locale_ ? locale_->Formats() : TFormatSettings::Fixed();
      // Index 2 is the default, the only text that may be a keyword. The length limit applies to
      // the converted bytes, which can differ from the UTF-8 length.
      std::string stored[3];
      const std::string* texts[3] = {&d.min_value, &d.max_value, &d.default_value};
      for (int t = 0; t < 3; ++t) {
        stored[t] = locale_ ? locale_->FromUtf8(*texts[t]) : *texts[t];
        if (stored[t].size() > kMaxLimitTextLength ||
            (!stored[t].empty() && !TextFitsType(f, stored[t], t == 2, settings))) {
          Fail(kErrInvalidValidityCheck, d.name);
        }
      }
      f.MinValue = stored[0];
      f.MaxValue = stored[1];
      f.DefaultValue = stored[2];
      if (f.IsAutoInc()) {
        f.Offset = kRecordIDOffset;
      } else {
        // Each stored field takes a flag byte and its PhysSize data bytes. At running R with
        // PhysSize 4, the flag sits at R, the data at R+1 to R+4, and the next field starts at
        // R+5. The auto-increment field takes no bytes here, since its value is the record ID.
        f.Offset = static_cast<uint16_t>(running);
        running += f.PhysSize + 1;
      }
      // Counts every BLOB field for the data header's BlobFieldCount.
      if (f.FieldType == TypeBlob) ++blob_fields_;
      fields_.push_back(std::move(f));
    }
    record_size_ = running;
    // The header stores the record size as uint16_t, so anything above 65535 is refused.
    if (record_size_ > 65535) Fail(kErrFieldLimits);
  }

  TIndexDescriptor BuildIndex(const TTableIndexDef& d, bool primary) {
    TIndexDescriptor index;
    // The primary index is reported under kPrimaryIndexName and stores no IndexName; a secondary
    // index needs a nonblank, valid name.
    std::string display = primary ? kPrimaryIndexName : d.name;
    if (!primary) {
      if (Trim(d.name).empty()) Fail(kErrIndexNameMissing);
      if (!IsValidName(d.name)) Fail(kErrInvalidIndexName, {}, d.name);
      index.IndexName = d.name;
    }
    if (d.fields.empty() || d.fields.size() > kMaxKeyFields) Fail(kErrIndexLimits, {}, display);
    if (d.compression < 0 || d.compression > 3) Fail(kErrInvalidKeySize, {}, display);
    if (!d.field_descending.empty() && d.field_descending.size() != d.fields.size()) {
      Fail(kErrInvalidKeySize, {}, display);
    }
    // Each key field adds its PhysSize plus one flag byte, and a non-unique index adds 4 more.
    // Fields of PhysSize 4 and 8 give 5 + 9 = 14, then 18 when not unique.
    int key_length = 0;
    for (size_t i = 0; i < d.fields.size(); ++i) {
      int number = FindField(d.fields[i]);
      if (number == 0) Fail(kErrInvalidIndexField, d.fields[i], display);
      const TFieldDescriptor& field = fields_[static_cast<size_t>(number - 1)];
      if (field.FieldType == TypeBlob || field.IsComputed()) {
        Fail(kErrInvalidIndexFieldType, field.FieldName, display);
      }
      index.KeyFields[i] = static_cast<int16_t>(number);
      index.FieldDescending[i] = !d.field_descending.empty() && d.field_descending[i] ? 1 : 0;
      key_length += field.PhysSize + 1;
    }
    // A primary index is always unique, whatever d.unique says.
    bool unique = primary || d.unique;
    if (!unique) key_length += 4;
    if (key_length > kMaxKeyLength) Fail(kErrInvalidKeySize, {}, display);
    index.KeyLength = static_cast<uint16_t>(key_length);
    index.Descending = d.descending ? 1 : 0;
    index.CaseInsensitive = d.case_insensitive ? 1 : 0;
    index.Unique = unique ? 1 : 0;
    index.Compression = static_cast<uint8_t>(d.compression);
    index.KeyFieldCount = static_cast<uint8_t>(d.fields.size());
    return index;
  }

  void BuildIndexes() {
    // Secondary indexes take slots 1 onward, after the primary's slot 0, which stays default when
    // there is no primary. The system deleted-record index takes its own fixed slot.
    if (def_.indexes.size() > kMaxSecondaryIndexes) Fail(kErrIndexLimits);
    index_header_.NoPrimaryIndex = def_.primary ? 0 : 1;
    if (def_.primary) index_header_.Indexes[0] = BuildIndex(*def_.primary, true);
    for (size_t i = 0; i < def_.indexes.size(); ++i) {
      for (size_t j = 0; j < i; ++j) {
        // Duplicate secondary names are found after Trim and ignoring case.
        if (EqualsIgnoreCase(Trim(def_.indexes[j].name), Trim(def_.indexes[i].name))) {
          Fail(kErrIndexExists, {}, def_.indexes[i].name);
        }
      }
      index_header_.Indexes[i + 1] = BuildIndex(def_.indexes[i], false);
    }
    index_header_.SecondaryIndexCount = static_cast<uint8_t>(def_.indexes.size());
    index_header_.Indexes[kSysDeletedIndex] = SysDeletedDescriptor();
  }

  void CheckOptions() {
    if (def_.blob_block_size != 0 &&
        (def_.blob_block_size < kMinBlockSize || def_.blob_block_size > kMaxBlockSize)) {
      Fail(kErrBlobFieldsOrBlockSize);
    }
    if (def_.password.size() > static_cast<size_t>(kMaxPasswordLength)) Fail(kErrPasswordInvalid);
    // Both ids must fit the uint16_t header fields; sort_id is range-checked even without a
    // locale.
    if (def_.language_id < 0 || def_.language_id > 65535) Fail(kErrLanguageDriver);
    if (def_.sort_id < 0 || def_.sort_id > 65535) Fail(kErrLanguageDriver);
    // Only a locale that can be opened again is written.
    if (def_.language_id != 0) {
      // A nonzero language id must name a locale that TTableLocale::Find knows. With id 0, texts
      // stay UTF-8 and are read with the fixed formats.
      locale_ = TTableLocale::Find(static_cast<uint16_t>(def_.language_id),
                                   static_cast<uint16_t>(def_.sort_id));
      if (!locale_) Fail(kErrLanguageDriver);
    }
  }

  void Write(bool in_memory) {
    bool encrypted = !def_.password.empty();
    TDataHeader header;
    header.BlobBlockSize = def_.blob_block_size;
    header.FieldCount = static_cast<uint16_t>(fields_.size());
    header.RecordSize = static_cast<uint16_t>(record_size_);
    header.BlobFieldCount = static_cast<uint16_t>(blob_fields_);
    header.LastUpdate = ToRuntimeDateTime(LocalNow()) - kDateDelta;
    header.Encrypted = encrypted ? 1 : 0;
    if (encrypted) SetHeaderPassword(header, def_.password);
    header.LanguageID = static_cast<uint16_t>(def_.language_id);
    header.SortID = static_cast<uint16_t>(def_.sort_id);
    header.HeaderModified = 1;

    // One buffer holds the header and all descriptors, sized by DataAreaOffset for the field
    // count; no record bytes follow.
    std::vector<uint8_t> data(static_cast<size_t>(DataAreaOffset(header.FieldCount)));
    EncodeDataHeader(header, data.data());
    // Descriptors start right after the header, and the header bytes are never passed to Cipher.
    uint8_t* descriptors = data.data() + kDataHeaderSize;
    for (size_t i = 0; i < fields_.size(); ++i) {
      EncodeFieldDescriptor(fields_[i], descriptors + kFieldDescriptorSize * i);
    }
    // The descriptors are one enciphered stream, starting at the first.
    if (encrypted) Cipher(descriptors, data.size() - kDataHeaderSize, kRecordCipher);

    // The index file is one page holding the encoded header, enciphered whole for a passworded
    // table.
    std::vector<uint8_t> index(kIndexPageSize);
    index_header_.HeaderModified = 1;
    EncodeIndexHeader(index_header_, index.data());
    if (encrypted) Cipher(index.data(), index.size(), kRecordCipher);

    std::vector<uint8_t> blob(kBlobHeaderSize);
    TBlobHeader blob_header;
    blob_header.HeaderModified = 1;
    EncodeBlobHeader(blob_header, blob.data());
    if (encrypted) Cipher(blob.data(), blob.size(), kRecordCipher);

    // Each file is created exclusively and written from offset 0. The index and BLOB file names
    // are composed from the data file name.
    WriteFile(data_name_, data, in_memory);
    WriteFile(ComposeTableFileName(data_name_, ".IDX"), index, in_memory);
    WriteFile(ComposeTableFileName(data_name_, ".BLB"), blob, in_memory);
  }

 private:
  [[noreturn]] void Fail(int code, std::string_view field = {}, std::string_view index = {}) {
    RaiseError(code, data_name_, field, index);
  }

  int FindField(const std::string& name) const {
    for (size_t i = 0; i < fields_.size(); ++i) {
      if (EqualsIgnoreCase(fields_[i].FieldName, name)) return static_cast<int>(i + 1);
    }
    return 0;
  }

  static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes,
                        bool in_memory) {
    TFileHandler file;
    file.SetInMemory(in_memory);
    file.SetExclusive(true);
    file.SetFileName(name);
    file.Create();
    file.WriteAt(0, bytes.data(), bytes.size());
    file.Close();
  }

  std::string data_name_;
  const TTableDef& def_;
  std::shared_ptr<const TTableLocale> locale_;
  std::vector<TFieldDescriptor> fields_;
  int record_size_ = kFirstFieldOffset;
  int blob_fields_ = 0;
  TIndexHeader index_header_;
};

}  // namespace

// Fills only name, type, size and sub_type; decimals, required and the texts keep TTableFieldDef's
// defaults.
TTableFieldDef MakeFieldDef(std::string name, int type, int size, int sub_type) {
  TTableFieldDef field;
  field.name = std::move(name);
  field.type = type;
  field.size = size;
  field.sub_type = sub_type;
  return field;
}

TTableIndexDef MakeIndexDef(std::string name, std::vector<std::string> fields, bool unique,
                            bool case_insensitive, int compression) {
  TTableIndexDef index;
  index.name = std::move(name);
  index.fields = std::move(fields);
  index.unique = unique;
  index.case_insensitive = case_insensitive;
  index.compression = compression;
  return index;
}

void CreateTable(const std::string& table_name, const TTableDef& definition, bool in_memory) {
  TTableBuilder builder(table_name, definition);
  builder.CheckOptions();
  builder.BuildFields();
  builder.BuildIndexes();
  builder.Write(in_memory);
}

}  // namespace cairn
