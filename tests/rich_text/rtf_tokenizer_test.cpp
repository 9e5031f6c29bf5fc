// The RTF tokenizer: each kind of token, and the inputs at the edges of the
// syntax (truncated escapes, data past the end, parameters of any length).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/rich_text/rtf_token_list.h"

namespace ombrel {
namespace {

using rtf_test::TokensOf;

// One case: the input to tokenize and the whole token list TokensOf must give for it, in the short
// forms that TokensOf writes.
struct TTokenCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

// Prints only the case's name for a failing parameter, not the struct's bytes.
void PrintTo(const TTokenCase& test_case, std::ostream* out) {
  *out << test_case.name;
}

class RtfTokenizer : public testing::TestWithParam<TTokenCase> {};

// Whole lists are compared, so a case fails if a token is dropped, added or split differently, not
// only if one is wrong.
TEST_P(RtfTokenizer, SplitsIntoTokens) {
  EXPECT_EQ(TokensOf(GetParam().input), GetParam().expected);
}

// Some edges traced in the cases: \'4z reads one hex digit as byte 04 and leaves z as text.
// \bin999999 with two bytes left gives bin 2, because the blank after the count is dropped. A
// parameter beyond the int range saturates at 2147483647 or -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Inputs, RtfTokenizer,
    testing::Values(
        TTokenCase{"GroupsWordsAndText",
                   "{\\rtf1\\b bold\\b0  x}",
                   {"{", "\\rtf1", "\\b", "text bold", "\\b0", "text  x", "}"}},
        TTokenCase{"BlankEndsAWordAndIsDropped", "\\fs20 a", {"\\fs20", "text a"}},
        TTokenCase{
            "OtherCharactersEndAWordAndStay", "\\fs20;\\i-", {"\\fs20", "text ;", "\\i", "text -"}},
        TTokenCase{"NegativeParameter", "\\fi-360\\li720", {"\\fi-360", "\\li720"}},
        TTokenCase{
            "LineEndsAreNotText", "a\r\nb\\par\r\nc", {"text a", "text b", "\\par", "text c"}},
        TTokenCase{"BackslashBeforeLineEndIsPar", "a\\\r\nb", {"text a", "\\par", "text b"}},
        TTokenCase{"EscapedCharacters", "\\\\\\{\\}", {"text \\", "text {", "text }"}},
        TTokenCase{"ControlSymbols", "\\~\\*\\-", {"symbol ~", "symbol *", "symbol -"}},
        TTokenCase{"HexBytes", "\\'e9\\'B7x", {"hex e9", "hex b7", "text x"}},
        TTokenCase{"HexByteWithOneDigit", "\\'4z", {"hex 04", "text z"}},
        TTokenCase{"HexByteWithoutDigits", "\\'zz", {"text zz"}},
        TTokenCase{"TruncatedEscapes", "a\\", {"text a"}},
        TTokenCase{"TruncatedHexByte", "a\\'", {"text a"}},
        TTokenCase{"BinaryData", "\\bin3 {}\\rest", {"bin 3", "text rest"}},
        TTokenCase{"BinaryDataPastTheEnd", "\\bin999999 ab", {"bin 2"}},
        TTokenCase{
            "BinaryWithoutLength", "\\bin x\\bin-4 y", {"bin 0", "text x", "bin 0", "text y"}},
        TTokenCase{"HugeParametersSaturate",
                   "\\u99999999999999999999\\u-99999999999999999999",
                   {"\\u2147483647", "\\u-2147483648"}},
        TTokenCase{"MinusWithoutDigitsIsText", "\\b-x", {"\\b", "text -x"}},
        TTokenCase{"LongWordIsReadWhole",
                   "\\" + std::string(1000, 'a') + "1 x",
                   {"\\" + std::string(1000, 'a') + "1", "text x"}}),
    [](const testing::TestParamInfo<TTokenCase>& param_info) {
      // Case names become test names, so each must be unique and made only of letters, digits and
      // underscores.
      return std::string(param_info.param.name);
    });

}  // namespace
}  // namespace ombrel
