# The Windows build's sdfdecrypt: a build of its own in decryptor/, with the win32 thread model
# (no threads in the program, so no winpthreads in it) and zlib's inflation from source; its
# .exe and link map are copied to app/. The rest of the Windows build keeps the posix compilers.
include(ExternalProject)
set(SDF_ZLIB_SOURCE "${PROJECT_SOURCE_DIR}/build/deps/zlib" CACHE PATH "zlib's source folder")
if(NOT EXISTS "${SDF_ZLIB_SOURCE}/inflate.c" AND SDF_ZLIB_SOURCE STREQUAL "${PROJECT_SOURCE_DIR}/build/deps/zlib")
  execute_process(COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/zlib-source.sh RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "zlib's source could not be fetched (scripts/zlib-source.sh)")
  endif()
endif()
set(decryptor_dir ${CMAKE_BINARY_DIR}/decryptor)
ExternalProject_Add(sdfdecrypt
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${decryptor_dir}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64-win32.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DSDF_DECRYPTOR_ONLY=ON
    -DSDF_ZLIB_SOURCE=${SDF_ZLIB_SOURCE}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy_if_different
    ${decryptor_dir}/app/sdfdecrypt.exe ${decryptor_dir}/app/sdfdecrypt.map
    ${CMAKE_CURRENT_BINARY_DIR}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_CURRENT_BINARY_DIR}/sdfdecrypt.exe)
