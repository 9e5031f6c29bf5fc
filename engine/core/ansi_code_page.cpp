#include "engine/core/ansi_code_page.h"

namespace cairn {
namespace {

// A language identifier is a primary language (low 10 bits) and a
// sublanguage (high 6 bits). Most languages need only the primary one; the
// few written in two scripts are listed whole first.
struct TLanguageCodePage {
  uint16_t language;
  int code_page;
};

constexpr TLanguageCodePage kWholeLanguages[] = {
    // Chinese: simplified in the PRC and Singapore, traditional elsewhere.
    {0x0804, 936},
    {0x1004, 936},
    {0x0404, 950},
    {0x0C04, 950},
    {0x1404, 950},
    // Serbian, Bosnian: Latin or Cyrillic script.
    {0x081A, 1250},
    {0x181A, 1250},
    {0x241A, 1250},
    {0x2C1A, 1250},
    {0x141A, 1250},
    {0x0C1A, 1251},
    {0x1C1A, 1251},
    {0x281A, 1251},
    {0x301A, 1251},
    {0x201A, 1251},
    // Azeri, Uzbek: Latin or Cyrillic script.
    {0x042C, 1254},
    {0x082C, 1251},
    {0x0443, 1254},
    {0x0843, 1251},
};

constexpr TLanguageCodePage kPrimaryLanguages[] = {
    // Central European.
    {0x05, 1250},
    {0x0E, 1250},
    {0x15, 1250},
    {0x18, 1250},
    {0x1A, 1250},
    {0x1B, 1250},
    {0x1C, 1250},
    {0x24, 1250},
    // Cyrillic.
    {0x02, 1251},
    {0x19, 1251},
    {0x22, 1251},
    {0x23, 1251},
    {0x28, 1251},
    {0x2F, 1251},
    {0x3F, 1251},
    {0x40, 1251},
    {0x44, 1251},
    {0x50, 1251},
    {0x6D, 1251},
    {0x85, 1251},
    // Greek, Turkish, Hebrew, Arabic script, Baltic, Vietnamese.
    {0x08, 1253},
    {0x1F, 1254},
    {0x0D, 1255},
    {0x01, 1256},
    {0x20, 1256},
    {0x29, 1256},
    {0x25, 1257},
    {0x26, 1257},
    {0x27, 1257},
    {0x2A, 1258},
    // Thai and the East Asian double-byte code pages.
    {0x1E, 874},
    {0x11, 932},
    {0x04, 936},
    {0x12, 949},
    // Languages whose scripts no ANSI code page holds: Armenian, Georgian,
    // the Indic scripts, Khmer, Lao, Tibetan, Sinhala, Amharic.
    {0x2B, kCodePageUtf8},
    {0x37, kCodePageUtf8},
    {0x39, kCodePageUtf8},
    {0x45, kCodePageUtf8},
    {0x46, kCodePageUtf8},
    {0x47, kCodePageUtf8},
    {0x48, kCodePageUtf8},
    {0x49, kCodePageUtf8},
    {0x4A, kCodePageUtf8},
    {0x4B, kCodePageUtf8},
    {0x4C, kCodePageUtf8},
    {0x4D, kCodePageUtf8},
    {0x4E, kCodePageUtf8},
    {0x4F, kCodePageUtf8},
    {0x51, kCodePageUtf8},
    {0x53, kCodePageUtf8},
    {0x54, kCodePageUtf8},
    {0x57, kCodePageUtf8},
    {0x5B, kCodePageUtf8},
    {0x5E, kCodePageUtf8},
};

// Every other language is written in the Latin script of Western Europe.
constexpr int kWesternCodePage = 1252;

}  // namespace

int AnsiCodePageOf(uint16_t language_id) {
  for (const TLanguageCodePage& entry : kWholeLanguages) {
    if (entry.language == language_id) return entry.code_page;
  }
  const uint16_t primary = language_id & 0x3FF;
  for (const TLanguageCodePage& entry : kPrimaryLanguages) {
    if (entry.language == primary) return entry.code_page;
  }
  return kWesternCodePage;
}

}  // namespace cairn
