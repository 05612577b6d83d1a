# The locale directory in the build tree: build/locale/zoz/ is a copy of
# the shipped locale/zoz/, build/locale/ostdata/ the kit's data compiled by
# ostdata from the sources under tools/ostdata/sources/ and the installed
# Debian packages, and build/locale/NOTICE names every source. A missing
# package leaves out only the files made from it, with one line saying so.
set(OSTRALE_LOCALE_DIR ${CMAKE_BINARY_DIR}/locale)
set(OSTRALE_CLDR_SEGMENTS /usr/share/unicode/cldr/common/segments/en.xml CACHE FILEPATH
  "CLDR's English segmentation file (Debian package unicode-cldr-core)")

set(data_sources ${CMAKE_SOURCE_DIR}/tools/ostdata/sources)
set(data_out ${OSTRALE_LOCALE_DIR}/ostdata)
set(data_outputs "")

file(GLOB zoz_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/locale/zoz/*)
foreach(f ${zoz_files})
  get_filename_component(n ${f} NAME)
  add_custom_command(OUTPUT ${OSTRALE_LOCALE_DIR}/zoz/${n}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${OSTRALE_LOCALE_DIR}/zoz/${n}
    DEPENDS ${f} VERBATIM)
  list(APPEND data_outputs ${OSTRALE_LOCALE_DIR}/zoz/${n})
endforeach()

# One data file: ostdata COMMAND ARGS -o FILE, rerun when a source changes.
function(ostrale_data_file name command)
  cmake_parse_arguments(D "" "" "ARGS;DEPENDS" ${ARGN})
  add_custom_command(OUTPUT ${data_out}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}
    COMMAND ostdata ${command} ${D_ARGS} -o ${data_out}/${name}
    DEPENDS ostdata ${D_DEPENDS}
    COMMENT "Locale data: ${name}" VERBATIM)
  set(data_outputs ${data_outputs} ${data_out}/${name} PARENT_SCOPE)
endfunction()

# The language-independent files.
foreach(n std.plaintext-config std.analysis-markup-config std.wordseg-config)
  ostrale_data_file(${n} markup
    ARGS --comment "${n}: made by ostdata from tools/ostdata/sources/${n}.list" ${data_sources}/${n}.list
    DEPENDS ${data_sources}/${n}.list)
endforeach()
ostrale_data_file(std.list-item list-item
  ARGS ${data_sources}/std.list-item.list DEPENDS ${data_sources}/std.list-item.list)

# English.
ostrale_data_file(english-std.segmenter segmenter
  ARGS ${data_sources}/english-std.segmenter.txt DEPENDS ${data_sources}/english-std.segmenter.txt)
# Phrase finding is off in word segmentation: the multiword lexicon is read
# but never asked, so it holds nothing.
ostrale_data_file(english-std.multiword empty ARGS --transducer)
set(data_cldr_version "")
if(EXISTS ${OSTRALE_CLDR_SEGMENTS})
  ostrale_data_file(english-std.analysis-language-config markup
    ARGS --comment "english-std.analysis-language-config: made by ostdata from tools/ostdata/sources/english-std.analysis-language-config.list and CLDR's sentence-break suppressions (en.xml)"
      --cldr non-sentence-ending-abbrev=${OSTRALE_CLDR_SEGMENTS}
      ${data_sources}/english-std.analysis-language-config.list
    DEPENDS ${data_sources}/english-std.analysis-language-config.list ${OSTRALE_CLDR_SEGMENTS})
  ostrale_data_file(english-std.abbrev abbrev
    ARGS --capitalize --cldr ${OSTRALE_CLDR_SEGMENTS} ${data_sources}/english-std.abbrev.txt
    DEPENDS ${data_sources}/english-std.abbrev.txt ${OSTRALE_CLDR_SEGMENTS})
  execute_process(COMMAND dpkg-query -W -f=\${Version} unicode-cldr-core
    OUTPUT_VARIABLE data_cldr_version ERROR_QUIET RESULT_VARIABLE data_rc)
  if(NOT data_rc EQUAL 0 OR data_cldr_version STREQUAL "")
    set(data_cldr_version "not known (${OSTRALE_CLDR_SEGMENTS} is not from a Debian package)")
  endif()
  set(data_cldr_files "english-std.analysis-language-config, english-std.abbrev")
else()
  message(STATUS "Locale data: unicode-cldr-core is not installed (no ${OSTRALE_CLDR_SEGMENTS}): leaving out english-std.analysis-language-config and english-std.abbrev")
  set(data_cldr_version "not installed")
  set(data_cldr_files "none (left out: english-std.analysis-language-config, english-std.abbrev)")
endif()

# English stems.
# english-deriv.stemmer from WordNet (wordnet-base) and Debian's English word
# lists (wamerican, wbritish; those installed). The driver makes the word
# stemmer only where english-std.frequency-file exists, so it ships with the
# stemmer. Its presence also sends English to the analysis path, which
# without a tagger lexicon fails each buffer and falls back to the driver's
# character tokenizer: that path gives the stem records.
set(OSTRALE_WORDNET_DIR /usr/share/wordnet CACHE PATH "WordNet's database files (Debian package wordnet-base)")
set(data_wordnet_version "not installed")
set(data_wordlists_text "none installed")
set(data_stem_files "none (left out: english-deriv.stemmer, english-std.frequency-file)")
if(EXISTS ${OSTRALE_WORDNET_DIR}/index.noun)
  set(stem_lists "")
  set(data_wordlists_text "")
  foreach(p wamerican:american-english wbritish:british-english)
    string(REPLACE ":" ";" p ${p})
    list(GET p 0 pkg)
    list(GET p 1 f)
    if(EXISTS /usr/share/dict/${f})
      list(APPEND stem_lists /usr/share/dict/${f})
      execute_process(COMMAND dpkg-query -W -f=\${Version} ${pkg}
        OUTPUT_VARIABLE v ERROR_QUIET RESULT_VARIABLE data_rc)
      if(NOT data_rc EQUAL 0 OR v STREQUAL "")
        set(v "not known")
      endif()
      string(APPEND data_wordlists_text "\n   - ${pkg} ${v}: /usr/share/dict/${f}")
    else()
      message(STATUS "Locale data: ${pkg} is not installed: english-deriv.stemmer is made without /usr/share/dict/${f}")
    endif()
  endforeach()
  if(data_wordlists_text STREQUAL "")
    set(data_wordlists_text " none installed")
  endif()
  set(wn_files "")
  foreach(p noun verb adj adv)
    list(APPEND wn_files ${OSTRALE_WORDNET_DIR}/index.${p} ${OSTRALE_WORDNET_DIR}/${p}.exc
      ${OSTRALE_WORDNET_DIR}/data.${p})
  endforeach()
  ostrale_data_file(english-deriv.stemmer wordnet-stemmer
    ARGS --wordnet ${OSTRALE_WORDNET_DIR} --exceptions ${data_sources}/english-archaic.exc ${stem_lists}
    DEPENDS ${wn_files} ${data_sources}/english-archaic.exc ${stem_lists})
  ostrale_data_file(english-std.frequency-file markup
    ARGS --comment "english-std.frequency-file: its presence gives English its word stemmer")
  execute_process(COMMAND dpkg-query -W -f=\${Version} wordnet-base
    OUTPUT_VARIABLE data_wordnet_version ERROR_QUIET RESULT_VARIABLE data_rc)
  if(NOT data_rc EQUAL 0 OR data_wordnet_version STREQUAL "")
    set(data_wordnet_version "not known (${OSTRALE_WORDNET_DIR} is not from a Debian package)")
  endif()
  set(data_stem_files "english-deriv.stemmer (english-std.frequency-file ships with it)")
else()
  message(STATUS "Locale data: wordnet-base is not installed (no ${OSTRALE_WORDNET_DIR}/index.noun): leaving out english-deriv.stemmer and english-std.frequency-file")
endif()

# Stems of the other Western European languages: LANG-expanded.stemmer
# from each language's Debian hunspell dictionary, beside a frequency file
# (a markup file without lists) whose presence makes the driver stem the
# language. Each language is one command, so the build runs them side by
# side. Finnish has no hunspell dictionary in Debian: it has no stemmer.
set(OSTRALE_HUNSPELL_DIR /usr/share/hunspell CACHE PATH
  "Where the hunspell dictionaries (Debian packages hunspell-*) are")
# language; dictionary; Debian package; licence of the dictionary
set(data_hunspell_languages
  "bokmal|nb_NO|hunspell-no|GPL-2"
  "danish|da_DK|hunspell-da|LGPL-2.1 or GPL-2 or MPL-1.1"
  "dutch|nl|hunspell-nl|BSD or CC-BY-3.0 (OpenTaal)"
  "french|fr_FR|hunspell-fr-classical|MPL-2.0"
  "german|de_DE|hunspell-de-de|GPL-2+ (igerman98, whose affix template is BSD-4-clause)"
  "italian|it_IT|hunspell-it|GPL-3"
  "nynorsk|nn_NO|hunspell-no|GPL-2"
  "portuguese|pt_PT|hunspell-pt-pt|GPL-2 or LGPL-2.1 or MPL-1.1"
  "spanish|es_ES|hunspell-es|GPL-3+ or LGPL-3+ or MPL-1.1+"
  "swedish|sv_SE|hunspell-sv|LGPL-3")
set(data_hunspell_notice "")
foreach(row ${data_hunspell_languages})
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 lang)
  list(GET row 1 dict)
  list(GET row 2 package)
  list(GET row 3 licence)
  set(aff ${OSTRALE_HUNSPELL_DIR}/${dict}.aff)
  set(dic ${OSTRALE_HUNSPELL_DIR}/${dict}.dic)
  if(NOT EXISTS ${aff} OR NOT EXISTS ${dic})
    message(STATUS "Locale data: ${package} is not installed (no ${aff}): leaving out ${lang}-expanded.stemmer")
    string(APPEND data_hunspell_notice "   - ${lang}: not built (${package} is not installed)\n")
    continue()
  endif()
  set(extra "")
  # The Italian dictionary puts its elided articles before every form.
  if(lang STREQUAL "italian")
    set(extra --bare-elision)
  endif()
  ostrale_data_file(${lang}-expanded.stemmer hunspell-stemmer
    ARGS ${extra} ${aff} ${dic} DEPENDS ${aff} ${dic})
  ostrale_data_file(${lang}-std.frequency-file markup
    ARGS --comment "${lang}-std.frequency-file: its presence makes the driver stem ${lang}")
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${package}
    OUTPUT_VARIABLE version ERROR_QUIET RESULT_VARIABLE data_rc)
  if(NOT data_rc EQUAL 0 OR version STREQUAL "")
    set(version "not known, not from a Debian package")
  endif()
  string(APPEND data_hunspell_notice
    "   - ${lang}: ${package} ${version}, ${dict}.aff and ${dict}.dic;\n"
    "     licence ${licence} (/usr/share/doc/${package}/copyright)\n"
    "     -> ostdata/${lang}-expanded.stemmer\n")
endforeach()

# Japanese: the morphology from IPAdic's sources (Debian package
# mecab-ipadic, installed with mecab-ipadic-utf8), the grammars written by
# hand here.
set(OSTRALE_IPADIC_DIR /usr/share/mecab/dic/ipadic CACHE PATH
  "IPAdic's dictionary sources: *.csv, matrix.def, char.def, unk.def (Debian package mecab-ipadic)")
set(data_ipadic_version "")
if(EXISTS ${OSTRALE_IPADIC_DIR}/matrix.def AND EXISTS ${OSTRALE_IPADIC_DIR}/unk.def)
  file(GLOB data_ipadic_csv CONFIGURE_DEPENDS ${OSTRALE_IPADIC_DIR}/*.csv)
  set(data_ja_outputs "")
  foreach(s grammar cforms matrix matrix-table index pat)
    list(APPEND data_ja_outputs ${data_out}/japanese-std.${s})
  endforeach()
  add_custom_command(OUTPUT ${data_ja_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}
    COMMAND ostdata japanese --dic ${OSTRALE_IPADIC_DIR} --tags ${data_sources}/japanese-std.tags.txt -o ${data_out}
    DEPENDS ostdata ${data_sources}/japanese-std.tags.txt ${data_ipadic_csv} ${OSTRALE_IPADIC_DIR}/matrix.def
      ${OSTRALE_IPADIC_DIR}/char.def ${OSTRALE_IPADIC_DIR}/unk.def
    COMMENT "Locale data: the Japanese morphology from IPAdic" VERBATIM)
  list(APPEND data_outputs ${data_ja_outputs})
  foreach(m bunsetu tagger stemmer grouper)
    add_custom_command(OUTPUT ${data_out}/japanese-std.${m}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}
      COMMAND fsmcompile ${data_sources}/japanese-std.${m}.fsm ${data_out}/japanese-std.${m}
      DEPENDS fsmcompile ${data_sources}/japanese-std.${m}.fsm
      COMMENT "Locale data: japanese-std.${m}" VERBATIM)
    list(APPEND data_outputs ${data_out}/japanese-std.${m})
  endforeach()
  ostrale_data_file(japanese-std.analysis-language-config markup
    ARGS --comment "japanese-std.analysis-language-config: made by ostdata from tools/ostdata/sources/japanese-std.analysis-language-config.list"
      ${data_sources}/japanese-std.analysis-language-config.list
    DEPENDS ${data_sources}/japanese-std.analysis-language-config.list)
  # Its presence sends Japanese to the analysis path.
  ostrale_data_file(japanese-std.frequency-file markup
    ARGS --comment "japanese-std.frequency-file: its presence sends Japanese to the analysis path")
  # The client dictionary joined to the Japanese lexicons: a user's words.
  ostrale_data_file(japanese-std.sample-cd markup)
  execute_process(COMMAND dpkg-query -W -f=\${Version} mecab-ipadic
    OUTPUT_VARIABLE data_ipadic_version ERROR_QUIET RESULT_VARIABLE data_rc)
  if(NOT data_rc EQUAL 0 OR data_ipadic_version STREQUAL "")
    set(data_ipadic_version "not known (${OSTRALE_IPADIC_DIR} is not from a Debian package)")
  endif()
  set(data_ipadic_files "japanese-std.grammar, .cforms, .matrix, .matrix-table, .index, .pat")
else()
  message(STATUS "Locale data: mecab-ipadic is not installed (no ${OSTRALE_IPADIC_DIR}/matrix.def): leaving out the Japanese files")
  set(data_ipadic_version "not installed")
  set(data_ipadic_files "none (left out: every japanese-std file)")
endif()

# Chinese: the morphology of both languages from jieba's dictionary
# (Debian package python3-jieba), the traditional one converted from it by
# OpenCC's phrase and character tables (opencc, libopencc-data); the tag
# names and grammars written by hand here, one set for both languages.
set(OSTRALE_JIEBA_DICT /usr/lib/python3/dist-packages/jieba/dict.txt CACHE FILEPATH
  "jieba's dictionary, lines WORD FREQUENCY TAG (Debian package python3-jieba)")
set(OSTRALE_OPENCC_CONFIG /usr/share/opencc/s2t.json CACHE FILEPATH
  "OpenCC's simplified-to-traditional configuration (Debian package libopencc-data)")
find_program(OSTRALE_OPENCC opencc)
set(data_jieba_version "not installed")
set(data_opencc_version "not installed")
set(data_zh_files "none (left out: every simplified-chinese-std and traditional-chinese-std file)")
if(EXISTS ${OSTRALE_JIEBA_DICT})
  set(data_zh_languages simplified-chinese)
  set(data_zh_dict_simplified-chinese ${OSTRALE_JIEBA_DICT})
  if(OSTRALE_OPENCC AND EXISTS ${OSTRALE_OPENCC_CONFIG})
    set(data_zh_trad ${CMAKE_BINARY_DIR}/locale-sources/traditional-chinese.dict.txt)
    add_custom_command(OUTPUT ${data_zh_trad}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale-sources
      COMMAND ${OSTRALE_OPENCC} -c ${OSTRALE_OPENCC_CONFIG} -i ${OSTRALE_JIEBA_DICT} -o ${data_zh_trad}.tmp
      COMMAND ${CMAKE_COMMAND} -E rename ${data_zh_trad}.tmp ${data_zh_trad}
      DEPENDS ${OSTRALE_JIEBA_DICT} ${OSTRALE_OPENCC_CONFIG}
      COMMENT "Locale data: jieba's dictionary in traditional characters, by OpenCC" VERBATIM)
    list(APPEND data_zh_languages traditional-chinese)
    set(data_zh_dict_traditional-chinese ${data_zh_trad})
    execute_process(COMMAND dpkg-query -W -f=\${Version} libopencc-data
      OUTPUT_VARIABLE data_opencc_version ERROR_QUIET RESULT_VARIABLE data_rc)
    if(NOT data_rc EQUAL 0 OR data_opencc_version STREQUAL "")
      set(data_opencc_version "not known (${OSTRALE_OPENCC_CONFIG} is not from a Debian package)")
    endif()
    set(data_zh_files "simplified-chinese-std.* and traditional-chinese-std.*")
  else()
    message(STATUS "Locale data: opencc or libopencc-data is not installed (no ${OSTRALE_OPENCC_CONFIG}): leaving out the traditional-chinese files")
    set(data_zh_files "simplified-chinese-std.* (left out: every traditional-chinese-std file)")
  endif()
  foreach(lang ${data_zh_languages})
    set(dict ${data_zh_dict_${lang}})
    set(outputs "")
    foreach(s grammar cforms matrix matrix-table index pat)
      list(APPEND outputs ${data_out}/${lang}-std.${s})
    endforeach()
    add_custom_command(OUTPUT ${outputs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}
      COMMAND ostdata chinese --dict ${dict} --tags ${data_sources}/chinese-std.tags.txt --prefix ${lang}-std -o ${data_out}
      DEPENDS ostdata ${data_sources}/chinese-std.tags.txt ${dict}
      COMMENT "Locale data: the ${lang} morphology from jieba's dictionary" VERBATIM)
    list(APPEND data_outputs ${outputs})
    foreach(m bunsetu tagger stemmer grouper)
      add_custom_command(OUTPUT ${data_out}/${lang}-std.${m}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${data_out}
        COMMAND fsmcompile ${data_sources}/chinese-std.${m}.fsm ${data_out}/${lang}-std.${m}
        DEPENDS fsmcompile ${data_sources}/chinese-std.${m}.fsm
        COMMENT "Locale data: ${lang}-std.${m}" VERBATIM)
      list(APPEND data_outputs ${data_out}/${lang}-std.${m})
    endforeach()
    ostrale_data_file(${lang}-std.analysis-language-config markup
      ARGS --comment "${lang}-std.analysis-language-config: made by ostdata from tools/ostdata/sources/chinese-std.analysis-language-config.list"
        ${data_sources}/chinese-std.analysis-language-config.list
      DEPENDS ${data_sources}/chinese-std.analysis-language-config.list)
    # Its presence sends the language to the analysis path.
    ostrale_data_file(${lang}-std.frequency-file markup
      ARGS --comment "${lang}-std.frequency-file: its presence sends ${lang} to the analysis path")
    # The client dictionary joined to the lexicons: a user's words.
    ostrale_data_file(${lang}-std.sample-cd markup)
  endforeach()
  execute_process(COMMAND dpkg-query -W -f=\${Version} python3-jieba
    OUTPUT_VARIABLE data_jieba_version ERROR_QUIET RESULT_VARIABLE data_rc)
  if(NOT data_rc EQUAL 0 OR data_jieba_version STREQUAL "")
    set(data_jieba_version "not known (${OSTRALE_JIEBA_DICT} is not from a Debian package)")
  endif()
else()
  message(STATUS "Locale data: python3-jieba is not installed (no ${OSTRALE_JIEBA_DICT}): leaving out the Chinese files")
endif()

# English part-of-speech tagging: the tagger lexicon from the closed-class
# list, WordNet (wordnet-base) and the word lists (wamerican, wbritish); the
# guesser; the model trained on WordNet's glosses and, when bible-kjv is
# installed, the King James Version; the noun-phrase grammar.
set(OSTRALE_WORDNET_DIR /usr/share/wordnet CACHE PATH "WordNet's dict directory (Debian package wordnet-base)")
set(data_tagset ${data_sources}/english-std.tagset.txt)
set(data_closed ${data_sources}/english-std.closed-class.txt)
set(data_open_tags Nn,Nn-Pl,Nn-Prop,Nn-Num,Adj,Adv,Vb,Vb-Pres,Vb-Pres3,Vb-Past,Vb-PastPart,Vb-Ger)
ostrale_data_file(english-std.tagger-guesser tagger-guesser
  ARGS --tags ${data_tagset} DEPENDS ${data_tagset})
ostrale_data_file(english-std.grouper grouper
  ARGS --tags ${data_tagset} ${data_sources}/english-std.grouper.txt
  DEPENDS ${data_tagset} ${data_sources}/english-std.grouper.txt)
set(data_tagging_words "")
foreach(f /usr/share/dict/american-english /usr/share/dict/british-english)
  if(EXISTS ${f})
    list(APPEND data_tagging_words --words ${f})
  endif()
endforeach()
if(EXISTS ${OSTRALE_WORDNET_DIR}/data.noun)
  set(data_lexicon_args --tags ${data_tagset} --closed ${data_closed} --wordnet ${OSTRALE_WORDNET_DIR} ${data_tagging_words})
  set(data_lexicon_depends ${data_tagset} ${data_closed} ${OSTRALE_WORDNET_DIR}/data.noun)
  ostrale_data_file(english-std.tagger-lexicon tagger-lexicon
    ARGS ${data_lexicon_args} DEPENDS ${data_lexicon_depends})
  set(data_training --glosses)
  find_program(OSTRALE_BIBLE bible)
  if(OSTRALE_BIBLE)
    set(data_kjv ${CMAKE_BINARY_DIR}/locale-sources/kjv.txt)
    add_custom_command(OUTPUT ${data_kjv}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale-sources
      COMMAND sh -c "'${OSTRALE_BIBLE}' -f gen1:1-rev22:21 > '${data_kjv}.tmp' && mv '${data_kjv}.tmp' '${data_kjv}'"
      COMMENT "Locale data: the King James Version as training text" VERBATIM)
    list(APPEND data_training --verses ${data_kjv})
    list(APPEND data_lexicon_depends ${data_kjv})
  endif()
  ostrale_data_file(english-std.hmm hmm
    ARGS ${data_lexicon_args} ${data_training} --open ${data_open_tags}
    DEPENDS ${data_lexicon_depends})
else()
  message(STATUS "Locale data: wordnet-base is not installed (no ${OSTRALE_WORDNET_DIR}/data.noun): leaving out english-std.tagger-lexicon and english-std.hmm")
endif()
foreach(p wordnet-base wamerican wbritish bible-kjv-text)
  execute_process(COMMAND dpkg-query -W -f=\${Version} ${p}
    OUTPUT_VARIABLE v ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR v STREQUAL "")
    set(v "not installed")
  endif()
  string(REPLACE "-" "_" n ${p})
  set(data_version_${n} "${v}")
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/tools/ostdata/NOTICE.in ${OSTRALE_LOCALE_DIR}/NOTICE @ONLY)
add_custom_target(locale_data ALL DEPENDS ${data_outputs})
# zoztok opens the built directory beside it by default.
add_dependencies(zoztok locale_data)

install(DIRECTORY ${OSTRALE_LOCALE_DIR}/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/ostrale/locale)
