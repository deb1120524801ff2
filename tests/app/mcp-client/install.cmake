# Installs the pinned MCP client into DIR with `npm ci`, unless the lock file
# installed last time is the same.
set(stamp ${DIR}/node_modules/.velto-installed-lock.json)
if(EXISTS ${stamp})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/package-lock.json ${stamp} RESULT_VARIABLE differs)
  if(differs EQUAL 0)
    return()
  endif()
endif()
execute_process(COMMAND ${NPM} ci --no-audit --no-fund --ignore-scripts WORKING_DIRECTORY ${DIR} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "npm ci failed in ${DIR}")
endif()
file(COPY_FILE ${DIR}/package-lock.json ${stamp})
