// The reserved code area that plays the game's code: must be the first object of the executable.
//
// Linked first (right after the run-time start-up objects), it opens the ".text" section at about
// 0x00401600 and, with 5 MB of INT3 bytes, covers every game-site address of every known version.
// The model writes its routines into it at run time (modelgame/code_area.h).
__asm__(
    ".text\n"
    ".balign 16\n"
    ".globl _DravGameCodeAreaBegin\n"
    "_DravGameCodeAreaBegin:\n"
    ".fill 0x500000, 1, 0xCC\n"
    ".globl _DravGameCodeAreaEnd\n"
    "_DravGameCodeAreaEnd:\n");
