// Entry points of the skill experience patches: the skill-maximum load, the award and raise
// thunks into their C++ handlers, and the character-experience wrapper.

// C++ symbols of drav:: (patching/game_values.h), as the linker names them.
#define PcXpFn __ZN4drav6PcXpFnE

    .intel_syntax noprefix
    .text

// CurrentSkillCapHook: called from AwardSkillXpSite+0x3B, +0x13D, +0x259 and SkillThresholdFn+7,
// CALL + 1 NOP over the 6-byte FLD DWORD [address] of the game's skill maximum.
// Entry: no arguments. Exit: CurrentSkillCap pushed onto the x87 stack (one entry more), as the
// covered load pushed the maximum; no general register, no flag and no stack word changed.
    .globl _CurrentSkillCapHook
    .def _CurrentSkillCapHook; .scl 2; .type 32; .endef
    .balign 16
_CurrentSkillCapHook:
    fld dword ptr [_CurrentSkillCap]    // D9 05 abs32: FLD changes no flag
    ret                                 // C3

// AwardSkillXpHook: called from XpForwarderSite+0x30 (and by the raise), CALL over the CALL rel32
// to the award routine at AwardSkillXpSite, in its convention (thiscall).
// Entry: ECX = the SkillsObject; [ESP+4] StatId, [ESP+8] experience (float), [ESP+12] and
// [ESP+16] two values, [ESP+20] and [ESP+24] two byte flags in their words.
// Calls AwardSkillXpHandler(ECX, ESP+4), which runs the game's routine.
// Exit: EAX = the game routine's EAX, unchanged; EBX, ESI, EDI, EBP preserved (the handler is
// cdecl); ECX, EDX and the flags as the game routine and the handler left them; the six words
// removed (RET 24); the x87 stack as the game routine left it.
    .globl _AwardSkillXpHook
    .def _AwardSkillXpHook; .scl 2; .type 32; .endef
    .balign 16
_AwardSkillXpHook:
    push ebp                            // 55
    mov ebp, esp                        // 89 E5
    and esp, -16                        // 83 E4 F0
    sub esp, 8                          // 83 EC 08: two argument words bring ESP back to 16
    lea eax, [ebp + 8]                  // 8D 45 08: the six argument words
    push eax                            // 50
    push ecx                            // 51: the SkillsObject
    call _AwardSkillXpHandler           // E8 rel32
    mov esp, ebp                        // 89 EC
    pop ebp                             // 5D
    ret 24                              // C2 18 00

// RaiseSkillLevelsHook: reached by the JMP over the first instruction of the routine at
// RaiseSkillLevelsSite, in its convention (thiscall); the game's routine no longer runs.
// Entry: ECX = the object holding the SkillsObject pointer at +SkillsPtrOffset; [ESP+4] StatId,
// [ESP+8] the number of levels. Calls RaiseSkillLevelsHandler(ECX, StatId, count).
// Exit: no result (EAX as the handler left it); EBX, ESI, EDI, EBP preserved; the two words
// removed (RET 8); the x87 stack as at entry.
    .globl _RaiseSkillLevelsHook
    .def _RaiseSkillLevelsHook; .scl 2; .type 32; .endef
    .balign 16
_RaiseSkillLevelsHook:
    push ebp                            // 55
    mov ebp, esp                        // 89 E5
    and esp, -16                        // 83 E4 F0
    sub esp, 4                          // 83 EC 04: three argument words bring ESP back to 16
    push dword ptr [ebp + 12]           // FF 75 0C: count
    push dword ptr [ebp + 8]            // FF 75 08: StatId
    push ecx                            // 51: the owner
    call _RaiseSkillLevelsHandler       // E8 rel32
    mov esp, ebp                        // 89 EC
    pop ebp                             // 5D
    ret 8                               // C2 08 00

// CharacterXpHook: called from AwardSkillXpSite+0x226, CALL over the CALL rel32 to PcXpFn, in its
// convention (cdecl): the game removes its one argument after the return.
// Entry: [ESP+4] the game's argument for PcXpFn. Calls PcXpFn with it.
// Exit: PcXpFn's value times CurrentPcXpMult, rounded to a float, on the x87 stack (one entry
// more); the product is formed from PcXpFn's unrounded value. EBX, ESI, EDI, EBP preserved; EAX,
// ECX and EDX as PcXpFn left them; the flags changed; the argument left on the stack.
    .globl _CharacterXpHook
    .def _CharacterXpHook; .scl 2; .type 32; .endef
    .balign 16
_CharacterXpHook:
    push dword ptr [esp + 4]            // FF 74 24 04: the game's argument, once more
    call dword ptr [PcXpFn]             // FF 15 abs32
    fmul dword ptr [_CurrentPcXpMult]   // D8 0D abs32: ST0 := x * multiplier, unrounded x
    fstp dword ptr [esp]                // D9 1C 24: rounded to a float, in the spent argument word
    fld dword ptr [esp]                 // D9 04 24
    add esp, 4                          // 83 C4 04
    ret                                 // C3
