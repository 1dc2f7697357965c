# sdf_delay_import(TARGET DLL...): TARGET loads the named DLLs on first use instead of at start.
#
# The decryptor is started from download folders, and the loader looks for an imported DLL
# beside the program first unless it is a known DLL of the system. comctl32 and uxtheme are not,
# so a planted copy would be loaded before main can restrict the search. Delay-loaded, they are
# loaded after that, from the system folder. lld (the decryptor's linker) builds the delay-load
# tables itself from an import library in the short form, which llvm-dlltool makes from a list
# of the toolchain's import library, so every function of the DLL is covered.
function(sdf_delay_import target)
  find_program(SDF_NM NAMES ${CMAKE_NM} x86_64-w64-mingw32-nm REQUIRED)
  find_program(SDF_LLVM_DLLTOOL NAMES llvm-dlltool REQUIRED)
  foreach(dll ${ARGN})
    find_library(import_${dll} NAMES lib${dll}.a REQUIRED)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${dll}_delay.def)
    set(lib ${CMAKE_CURRENT_BINARY_DIR}/lib${dll}_delay.a)
    add_custom_command(OUTPUT ${lib}
      COMMAND ${CMAKE_COMMAND} -DNM=${SDF_NM} -DIMPORT=${import_${dll}} -DDLL=${dll}.dll
              -DDEF=${def} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_def.cmake
      COMMAND ${SDF_LLVM_DLLTOOL} -m i386:x86-64 -d ${def} -l ${lib}
      DEPENDS ${import_${dll}} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/delay_def.cmake
      COMMENT "Import library for ${dll}.dll, delay-loaded")
    add_custom_target(${target}_${dll}_delay DEPENDS ${lib})
    add_dependencies(${target} ${target}_${dll}_delay)
    # Before the toolkit's own import libraries on the link line, so that these resolve first.
    target_link_libraries(${target} PRIVATE ${lib})
    target_link_options(${target} PRIVATE -Wl,--delayload=${dll}.dll)
  endforeach()
endfunction()
