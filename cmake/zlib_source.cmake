# zlib compiled from its source folder (SDF_ZLIB_SOURCE) for a platform that has no zlib
# package, the WebAssembly build. scripts/web-build.sh unpacks Debian's source package there.
set(SDF_ZLIB_SOURCE "" CACHE PATH "zlib's source folder")
if(NOT EXISTS "${SDF_ZLIB_SOURCE}/inflate.c")
  message(FATAL_ERROR "SDF_ZLIB_SOURCE must name zlib's source folder (scripts/web-build.sh fetches it)")
endif()
# Inflation and the checksums are all the reader needs; deflate and gz* stay out.
set(zlib_sources adler32.c crc32.c inffast.c inflate.c inftrees.c zutil.c)
list(TRANSFORM zlib_sources PREPEND "${SDF_ZLIB_SOURCE}/")
add_library(sdf_zlib STATIC ${zlib_sources})
target_include_directories(sdf_zlib SYSTEM PUBLIC "${SDF_ZLIB_SOURCE}")
target_compile_options(sdf_zlib PRIVATE -w)
add_library(ZLIB::ZLIB ALIAS sdf_zlib)
