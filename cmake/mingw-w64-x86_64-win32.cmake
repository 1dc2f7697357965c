# The decryptor's cross-build: mingw-w64 with the win32 thread model.
set(SDF_MINGW_THREADS win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64.cmake)
