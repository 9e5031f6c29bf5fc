// libFuzzer target for the RTF reader and writer. Any input is read into a
// document, which is written; what is written is read and written again and
// must give the same RTF, since writing what was read back changes nothing.
// Anything else (a crash, a sanitizer report, a hang, a second writing that
// differs) is a bug.
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "rich_text/rtf_reader.h"
#include "rich_text/rtf_writer.h"

namespace {

QByteArray ReadAndWrite(const QByteArray& rtf) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
  ombrel::ReadRtf(rtf, document);
  return ombrel::WriteRtf(document);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Fonts need the application object; it runs without a display.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QGuiApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the given bytes, so that reading past them is seen.
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QByteArray written = ReadAndWrite(input);
  const QByteArray rewritten = ReadAndWrite(written);
  if (rewritten != written) {
    std::fprintf(stderr, "rtf fuzz: writing what was read back changed the RTF\n%s\n---\n%s\n",
                 written.constData(), rewritten.constData());
    std::abort();
  }
  return 0;
}
