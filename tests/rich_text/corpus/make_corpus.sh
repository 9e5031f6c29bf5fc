#!/usr/bin/env bash
# Makes the corpus of RTF written by other programs that rtf_corpus_test.cpp
# reads. Each document in sources/ covers one feature:
#   *.html  documents a word processor opens (its HTML import), saved by it as RTF;
#   *.rtf   documents in RTF forms HTML cannot carry (tab stops, list labels),
#           and one the program's own writer wrote (written_by_ombrel.rtf),
#           opened by the word processor and saved by it as RTF again;
#   *.md    documents pandoc writes as RTF.
# The results go to libreoffice/ and pandoc/ and are kept with the sources,
# so that the tests need neither program. Run it again after changing a
# source (it needs soffice, as LibreOffice installs it, and pandoc).
set -euo pipefail
cd "$(dirname "$0")"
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
