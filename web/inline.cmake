# cmake -DSOURCE=web -DWORKER=sdf_reader.js -DOUTPUT=page.html -P inline.cmake
# Puts the stylesheet, the page script and the worker's script into index.html at their
# markers. A "</" inside a script would end its element early, so it is written "<\/".
cmake_minimum_required(VERSION 3.20)
file(READ ${SOURCE}/index.html page)
file(READ ${SOURCE}/page.css css)
file(READ ${SOURCE}/page.js script)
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
string(REPLACE "@worker@" "${worker}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
