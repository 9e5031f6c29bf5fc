// The text of an RTF source that the search looks for words in: a word a
// formatting change splits reads whole, a phrase reads across the source's
// line ends, and structure becomes line ends and tabs.
#include "rich_text/rtf_search_text.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrel {
namespace {

struct TSearchTextCase {
  const char* name;
  const char* rtf;
  const char* text;
};

void PrintTo(const TSearchTextCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfSearchTextOf : public testing::TestWithParam<TSearchTextCase> {};

TEST_P(RtfSearchTextOf, ReadsAsTheTextShows) {
  EXPECT_EQ(RtfSearchText(GetParam().rtf), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RtfSearchTextOf,
    testing::Values(
        TSearchTextCase{"WordSplitByBold", R"({\b Fir}st)", "First"},
        TSearchTextCase{"WordSplitByAControlWordWithAParameter", R"(ha\i1 lf\i0 way)", "halfway"},
        TSearchTextCase{"NegativeParameterAndItsBlank", R"(\fi-360 item)", "item"},
        TSearchTextCase{"PhraseAcrossTheSourcesLineEnd", "two \r\nwords", "two words"},
        TSearchTextCase{"ParagraphsAndLines", R"(one\par two\line three)", "one\ntwo\nthree"},
        TSearchTextCase{"TabsAndCells", R"(a\tab b\cell c)", "a\tb\tc"},
        TSearchTextCase{"ControlSymbols", R"(a\\b \{c\} d\~e f\_g h\-i)", "a\\b {c} d e f-g hi"},
        TSearchTextCase{"EscapedBytesAndCharacters", R"(caf\'e9 \u1082?)", "caf\xe9 ?"},
        TSearchTextCase{"ADashThatIsNoParameter", R"(\b-word)", "-word"},
        TSearchTextCase{"ACutSource", R"(end\)", "end"},
        TSearchTextCase{"BinaryData", R"(a\bin3 xyzb)", "ab"}),
    [](const testing::TestParamInfo<TSearchTextCase>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace ombrel
