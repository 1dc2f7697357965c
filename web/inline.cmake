# cmake -DSOURCE=web -DWORKER=sdf_reader.js [-DDECRYPTOR=file] -DOUTPUT=page.html -P inline.cmake
# Puts the stylesheet, the page script (with web/download.js) and the worker's script (and for
# the maker page the decryptor's base64 text) into SOURCE/index.html at their markers. A "</" inside a script would end its element early, so it is written "<\/".
cmake_minimum_required(VERSION 3.20)
file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/page.css css)
file(READ ${SOURCE}/page.js script)
# The helpers both pages share, after the page's own script (its 'use strict' stays first).
file(READ ${CMAKE_CURRENT_LIST_DIR}/download.js shared)
string(APPEND script "\n${shared}")
file(READ ${WORKER} worker)
string(REPLACE "</" "<\\/" script "${script}")
string(REPLACE "</" "<\\/" worker "${worker}")
foreach(marker css script worker)
  string(FIND "${page}" "@${marker}@" at)
  if(at LESS 0)
    message(FATAL_ERROR "index.html lacks the marker @${marker}@")
  endif()
endforeach()
# The worker last: its text is the largest and may hold anything that looks like a marker.
string(REPLACE "@css@" "${css}" page "${page}")
string(REPLACE "@script@" "${script}" page "${page}")
if(DEFINED DECRYPTOR)
  file(READ ${DECRYPTOR} decryptor)
  string(REPLACE "@decryptor@" "${decryptor}" page "${page}")
endif()
string(REPLACE "@worker@" "${worker}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
