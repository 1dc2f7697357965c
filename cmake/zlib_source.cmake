# zlib compiled from Debian's source package (scripts/zlib-source.sh unpacks it into
# SDF_ZLIB_SOURCE): for the page, which has no zlib package, and for the decryptor, which takes
# only the inflation. NO_GZIP leaves out the gzip wrapper and with it zlib's CRC-32 tables;
# both readers inflate zlib streams, checked by Adler-32.
# sdf_zlib_from_source(FILE...): ZLIB::ZLIB with the inflation and the named further files.
set(SDF_ZLIB_SOURCE "" CACHE PATH "zlib's source folder")
function(sdf_zlib_from_source)
  if(NOT EXISTS "${SDF_ZLIB_SOURCE}/inflate.c")
    message(FATAL_ERROR "SDF_ZLIB_SOURCE must name zlib's source folder (scripts/zlib-source.sh fetches it)")
  endif()
  set(sources adler32.c inffast.c inflate.c inftrees.c zutil.c ${ARGN})
  list(TRANSFORM sources PREPEND "${SDF_ZLIB_SOURCE}/")
  add_library(sdf_zlib STATIC ${sources})
  target_include_directories(sdf_zlib SYSTEM PUBLIC "${SDF_ZLIB_SOURCE}")
  target_compile_definitions(sdf_zlib PRIVATE NO_GZIP)
  target_compile_options(sdf_zlib PRIVATE -w)
  add_library(ZLIB::ZLIB ALIAS sdf_zlib)
endfunction()
