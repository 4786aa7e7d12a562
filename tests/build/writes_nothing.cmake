# Fails when the library LIBRARY calls any function that writes to a descriptor or changes
# a terminal: its objects' undefined symbols, as nm lists them, name none of them.
# cmake -DNM=... -DLIBRARY=... -P writes_nothing.cmake
execute_process(COMMAND ${NM} -u --format=posix ${LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
set(writers write writev pwrite pwrite64 pwritev fwrite fputs fputc putc puts putchar printf
            fprintf vfprintf dprintf vdprintf send sendto sendmsg ioctl tcsetattr tcflush tputs
            putp vidputs _ZSt4cout _ZSt4cerr _ZSt4clog _ZN4host8writeAll)
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line ${lines})
  string(REGEX MATCH "^[^ ]+" name "${line}")
  foreach(writer ${writers})
    if(name STREQUAL writer OR name MATCHES "^${writer}")
      list(APPEND found ${name})
    endif()
  endforeach()
endforeach()
if(found)
  list(REMOVE_DUPLICATES found)
  message(FATAL_ERROR "${LIBRARY} calls what writes to the terminal: ${found}")
endif()
message(STATUS "${LIBRARY} calls nothing that writes")
