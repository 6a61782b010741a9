# The portable readers of the MIME code (encoded words of header lines, the <meta> charset
# of a page) natively under AddressSanitizer and UBSan: their tests and a fuzzer.
parlox_native_library(parlox_net_native SOURCES
  ${PARLOX_ROOT}/net/encoded_words.cpp ${PARLOX_ROOT}/net/meta_charset.cpp)
parlox_native_test(net_native_tests
  SOURCES ${PARLOX_ROOT}/tests/net_mime/header_words_test.cpp
  LIBS parlox_net_native)
parlox_fuzzer(header_words_fuzzer
  SOURCES ${PARLOX_ROOT}/tests/net_mime/native/header_words_fuzzer.cpp
  LIBS parlox_net_native
  CORPUS ${PARLOX_ROOT}/tests/net_mime/header_words_corpus)
