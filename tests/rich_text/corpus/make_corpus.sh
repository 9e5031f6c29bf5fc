#!/usr/bin/env bash
# Makes the corpus of RTF written by other programs that rtf_corpus_test.cpp
# reads. Each document in sources/ covers one feature:
#   *.html  documents a word processor opens (its HTML import), saved by it as RTF;
#   *.rtf   documents in RTF forms HTML cannot carry (tab stops, list labels),
#           and one the program's own writer writes (written_by_ombrel.rtf,
#           made by write_corpus_document from the build folder given),
#           opened by the word processor and saved by it as RTF again;
#   *.md    documents pandoc writes as RTF.
# The results go to libreoffice/ and pandoc/ and are kept with the sources,
# so that the tests need neither program. Run it again after changing a
# source (it needs soffice, as LibreOffice installs it, and pandoc).
#
#   tests/rich_text/corpus/make_corpus.sh [BUILD_DIR]
#   (from the top folder; BUILD_DIR, build/test by default, has write_corpus_document built)
set -euo pipefail
build=$(realpath "${1:-build/test}")
cd "$(dirname "$0")"
QT_QPA_PLATFORM=offscreen "$build/tests/write_corpus_document" > sources/written_by_ombrel.rtf
rm -rf libreoffice pandoc
mkdir -p libreoffice pandoc
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
office() {
  soffice -env:UserInstallation=file://"$profile" --headless "$@" >/dev/null 2>&1
}
for source in sources/*.html; do
  office --infilter="HTML (StarWriter)" --convert-to rtf:"Rich Text Format" --outdir libreoffice "$source"
done
for source in sources/*.rtf; do
  office --convert-to rtf:"Rich Text Format" --outdir libreoffice "$source"
done
for source in sources/*.md; do
  pandoc --standalone --from markdown --to rtf --output "pandoc/$(basename "${source%.md}").rtf" "$source"
done
soffice --version > libreoffice/VERSION
pandoc --version | head -n 1 > pandoc/VERSION
