# Stages the installer's files and runs wixl on sdf.wxs. Run by the `msi` target:
#   cmake -DSOURCE=... -DSTAGE=... -DOUTPUT=... -DVERSION=... -DPROGRAMS="a.exe;b.exe"
#         -DMANUALS=folder [-DMAKER=path/sdfmake.exe] [-DREADER=path/sdf-reader.html] -P make_msi.cmake
# The man pages come from the native build, which makes them from the option tables.
# The reader page comes from the web build when it has been built (scripts/web-build.sh).
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
file(COPY ${PROGRAMS} DESTINATION ${STAGE})

# The man pages as plain text, which any Windows editor shows.
find_program(GROFF groff REQUIRED)
foreach(page sdfpack sdfx)
  if(NOT EXISTS ${MANUALS}/${page}.1)
    message(FATAL_ERROR "no ${MANUALS}/${page}.1: build the native preset first, which makes the "
                        "man pages, or name their folder with -DSDF_MANUALS=...")
  endif()
  execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou ${MANUALS}/${page}.1
    OUTPUT_FILE ${STAGE}/${page}.txt RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "groff could not format ${page}.1")
  endif()
endforeach()
configure_file(${SOURCE}/README.md ${STAGE}/README.txt COPYONLY)

set(maker no)
if(MAKER)
  file(COPY ${MAKER} DESTINATION ${STAGE})
  set(maker yes)
endif()
set(reader no)
if(READER AND EXISTS ${READER})
  file(COPY ${READER} DESTINATION ${STAGE})
  set(reader yes)
endif()

find_program(WIXL wixl REQUIRED)
# wixl takes the files' sources relative to the folder it runs in.
execute_process(COMMAND ${WIXL} -a x64 -D Version=${VERSION} -D Maker=${maker} -D Reader=${reader}
    -o ${OUTPUT} ${SOURCE}/installer/sdf.wxs
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "wixl could not build ${OUTPUT}")
endif()
message(STATUS "${OUTPUT}: reader page ${reader}, maker ${maker}")
