# vavu_embed(<target> <symbol> <file>)
# Compiles <file> into <target> through the assembler's .incbin: no code
# generation pass over the bytes, so it stays fast for large assets and works
# unchanged with a cross assembler. Defines <symbol>_begin and <symbol>_end.
function(vavu_embed target symbol file)
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.S")
  file(WRITE "${asm}.in"
"    .section .rodata\n"
"    .balign 16\n"
"    .global ${symbol}_begin\n"
"${symbol}_begin:\n"
"    .incbin \"${file}\"\n"
"    .global ${symbol}_end\n"
"${symbol}_end:\n"
"    .byte 0\n"
"    .section .note.GNU-stack,\"\",%progbits\n")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}")
  target_sources(${target} PRIVATE "${asm}")
endfunction()
