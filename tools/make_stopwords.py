#!/usr/bin/env python3
"""Writes the driver's stopword lists into locale/zoz/ from the stopwords-iso
collection (npm package "stopwords-iso", MIT licence).

    npm install stopwords-iso          # in a scratch directory
    python3 tools/make_stopwords.py node_modules/stopwords-iso/stopwords-iso.json locale/zoz

Rules:
  * one file "stopword.<code>" for each code of the driver's language table
    whose language the collection has (LANG_SOURCES below: table code ->
    collection code); codes reached by no lookup and codes without a list
    are left out;
  * one word per line, in the collection's order; an entry holding white
    space is dropped (the driver would glue its words into one), as is one
    beginning with '#' or '!' (it would read as a comment), a repeat or an
    empty entry;
  * "pel30.stp", the common list every language's list falls back on, holds
    COMMON_WORDS: the 30 commonest English function words, each taken only
    when the English list of the collection holds it;
  * every file starts with '#' comment lines naming its source.
"""
import json
import os
import sys

# Table code -> collection code.  Norwegian serves both written forms.
LANG_SOURCES = {
    "en": "en", "nb": "no", "da": "da", "nl": "nl", "fi": "fi", "fr": "fr",
    "de": "de", "it": "it", "nn": "no", "pt": "pt", "es": "es", "sv": "sv",
    "zh": "zh", "ja": "ja", "ko": "ko", "ar": "ar", "cs": "cs", "el": "el",
    "he": "he", "hu": "hu", "pl": "pl", "ro": "ro", "ru": "ru", "tr": "tr",
    "af": "af", "bn": "bn", "eu": "eu", "bg": "bg", "ca": "ca", "hr": "hr",
    "hi": "hi", "et": "et", "gu": "gu", "id": "id", "lv": "lv", "lt": "lt",
    "ms": "ms", "fa": "fa", "sk": "sk", "sl": "sl", "sw": "sw", "th": "th",
    "uk": "uk", "vi": "vi", "zu": "zu", "st": "st", "ur": "ur", "so": "so",
    "hau": "ha", "br": "br", "gl": "gl", "ku": "ku", "ga": "ga",
}

COMMON_WORDS = [
    "the", "of", "and", "a", "to", "in", "is", "you", "that", "it",
    "he", "was", "for", "on", "are", "as", "with", "his", "they", "i",
    "at", "be", "this", "have", "from", "or", "one", "had", "by", "but",
]

HEADER = ("# {what}\n"
          "# Words from stopwords-iso {version} (MIT licence, see STOPWORDS-LICENSE),\n"
          "# converted by tools/make_stopwords.py: one word per line; lines that\n"
          "# begin with '#' or '!' are comments.\n")


def clean(words):
    seen, out = set(), []
    for w in words:
        w = w.strip()
        if not w or w[0] in "#!" or any(c.isspace() for c in w) or w in seen:
            continue
        seen.add(w)
        out.append(w)
    return out


def write(path, what, version, words):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER.format(what=what, version=version))
        for w in words:
            f.write(w + "\n")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    with open(source, encoding="utf-8") as f:
        collection = json.load(f)
    version = "?"
    package = os.path.join(os.path.dirname(source), "package.json")
    if os.path.exists(package):
        with open(package, encoding="utf-8") as f:
            version = json.load(f).get("version", "?")
    for code, src in sorted(LANG_SOURCES.items()):
        words = clean(collection.get(src, []))
        if words:
            write(os.path.join(out_dir, "stopword." + code),
                  "Stopwords of language code '%s' (collection list '%s')." % (code, src),
                  version, words)
    english = set(clean(collection["en"]))
    common = [w for w in COMMON_WORDS if w in english]
    write(os.path.join(out_dir, "pel30.stp"),
          "Common stopwords, consulted for every language that has a list of its own.",
          version, common)


if __name__ == "__main__":
    main()
