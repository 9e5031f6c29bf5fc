/*
 * Checks how engine errors are built and raised. RaiseError records the file, field and index as
 * the current engine session's error context, then throws an ECairnEngineError whose message is a
 * fixed prefix, the code and a text filled from that context. The fixture keeps the engine running
 * so an engine session exists to hold that context. Check raises with the context of the last
 * raise. Each text is cut to 127 characters before the prefix is added.
 */
#include "engine/core/cairn_error.h"

#include <gtest/gtest.h>

#include "engine/core/file_session.h"

namespace cairn {
namespace {

class CairnErrorTest : public ::testing::Test {
 protected:
  // Held for each test so that TFileSession::Current() has a session to record context in.
  TEngineScope engine_;
};

// Raises `code` with the given context and returns the exception.
ECairnEngineError Raised(int code, std::string_view file, std::string_view field = {},
                         std::string_view index = {}) {
  try {
    RaiseError(code, file, field, index);
  } catch (const ECairnEngineError& e) {
    return e;
  }
  // Reached only if RaiseError returned. The test is marked failed, and a bare error with the code
  // is returned so callers can go on.
  ADD_FAILURE() << "nothing raised";
  return ECairnEngineError(code);
}

TEST_F(CairnErrorTest, MessageIsPrefixCodeAndTextBuiltFromContext) {
  struct Case {
    int code;
    const char* field;
    const char* index;
    const char* text;
  } cases[] = {
      {8961, "", "", "Header information corrupt in data file /d/log.DAT"},
      {9732, "Title", "", "A value must be provided for the field Title in data file /d/log.DAT"},
      {9729, "", "Primary", "Duplicate key found in index Primary of data file /d/log.DAT"},
      {10022, "", "Nope", "Invalid secondary index name Nope specified for data file /d/log.DAT"},
      {10015, "", "", "Password provided for data file /d/log.DATis invalid"},
      {11016, "", "",
       "There is insufficient operating system memory available for the current operation"},
      {4242, "", "", "Unknown error occurred with data file /d/log.DAT"},
  };
  // Each code picks its own template. A code without one, such as 4242, gets the unknown-error
  // text, and 11016 uses no context at all.
  for (const Case& c : cases) {
    ECairnEngineError e = Raised(c.code, "/d/log.DAT", c.field, c.index);
    EXPECT_EQ(e.Message(), "Cairn Engine Error # " + std::to_string(c.code) + " " + c.text);
    ASSERT_EQ(e.Errors().size(), 1u);
    EXPECT_EQ(e.Errors()[0].ErrorCode, c.code);
    EXPECT_EQ(e.Errors()[0].Message, c.text);
  }
}

TEST_F(CairnErrorTest, TextIsCutAt127Characters) {
  // The path is 209 characters, so with the 27-character lead-in the text is 236 long and must be
  // cut.
  std::string path = "/" + std::string(200, 'p') + "/log.DAT";
  ECairnEngineError e = Raised(kErrAccessDenied, path);
  std::string full = "Access denied to data file " + path;
  EXPECT_EQ(e.Errors()[0].Message, full.substr(0, 127));
  // The prefix is added after the cut, so only the text is limited to 127.
  EXPECT_EQ(e.Message(), "Cairn Engine Error # 11013 " + full.substr(0, 127));
}

TEST_F(CairnErrorTest, UnknownOperatingSystemErrorCarriesTheNumber) {
  try {
    // The extra argument, 5, is the operating system's code, placed into the text.
    RaiseOsError(kErrUnknownOsError, 5, "/d/x.IDX");
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.Errors()[0].Message,
              "An unknown operating system error #5 occurred with data file /d/x.IDX");
    return;
  }
  FAIL();
}

TEST_F(CairnErrorTest, CheckRaisesWithTheContextOfTheLastRaise) {
  // Code 0 means success and raises nothing.
  EXPECT_NO_THROW(Check(0));
  Raised(kErrHeaderCorrupt, "/d/a.DAT");
  try {
    // Check takes no file, so its text uses /d/a.DAT from the raise just before.
    Check(kErrInvalidBlobHandle);
    FAIL();
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.ErrorCode(), kErrInvalidBlobHandle);
    EXPECT_EQ(e.Errors()[0].Message, "Invalid blob handle for data file /d/a.DAT specified");
  }
}

TEST_F(CairnErrorTest, ARaiseReplacesTheWholeContext) {
  Raised(kErrValueRequired, "/d/a.DAT", "Title", "Idx");
  // This raise names no field or index, and both are cleared rather than carried over from the
  // first raise.
  Raised(kErrHeaderCorrupt, "/d/b.DAT");
  const TErrorContext& context = TFileSession::Current()->Context();
  EXPECT_EQ(context.error_code, kErrHeaderCorrupt);
  EXPECT_EQ(context.file, "/d/b.DAT");
  EXPECT_EQ(context.field, "");
  EXPECT_EQ(context.index, "");
}

TEST(CairnErrorNoEngineTest, SessionUseBeforeInitialisationRaises10758) {
  // This test has no engine scope, so the engine must not be running.
  ASSERT_FALSE(TEngine::Initialized());
  try {
    TFileSession::Current();
    FAIL();
  } catch (const ECairnEngineError& e) {
    EXPECT_EQ(e.Message(), "Cairn Engine Error # 10758 Cairn engine not initialized");
  }
}

TEST_F(CairnErrorTest, EngineErrorIsADatabaseErrorAndAnException) {
  try {
    RaiseError(kErrHeaderCorrupt, "f");
  } catch (const EDatabaseError& e) {
    EXPECT_NE(dynamic_cast<const ECairnEngineError*>(&e), nullptr);
    EXPECT_STREQ(e.what(), "Cairn Engine Error # 8961 Header information corrupt in data file f");
  }
}

}  // namespace
}  // namespace cairn
