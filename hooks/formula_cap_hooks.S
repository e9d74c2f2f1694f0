// The stat getter's hook (formula caps) and the entry stubs of the two enchanting patches.
#include "hooks/game_interface.h"

// C++ symbols of drav:: (patching/game_values.h, settings/settings_vars.h), as the linker names them.
#define PlayerPtrCell __ZN4drav13PlayerPtrCellE
#define GetterResume __ZN4drav12GetterResumeE
#define GetterOperandAddr __ZN4drav17GetterOperandAddrE
#define iMaxEnchantingLevelForMagnitude __ZN4drav31iMaxEnchantingLevelForMagnitudeE
#define iMaxEnchantingLevelForCharges __ZN4drav29iMaxEnchantingLevelForChargesE

    .intel_syntax noprefix
    .text

// FormulaCapGetterHook: reached by the JMP at StatGetterSite (over its first instruction, the
// 5-byte MOV EAX,[GetterOperandAddr]) and called by ClampEnchantingLevel; in the getter's
// convention. Entry: ECX = the StatOwner, [ESP+4] = the StatId. Runs the game's getter from its
// second instruction, rounds its value to a 32-bit float and, for the player's StatOwner only,
// lets ClampFormulaValue cap it. Exit: the value on the x87 stack (one entry more), ECX = the
// StatOwner, EBX, ESI, EDI and EBP preserved, the argument removed; EAX, EDX and flags not kept.
// Any other owner costs the rounding and one comparison.
    .globl _FormulaCapGetterHook
    .def _FormulaCapGetterHook; .scl 2; .type 32; .endef
    .balign 16
_FormulaCapGetterHook:
    push ecx                        // 51: the owner; [ESP+8] = the StatId
    push dword ptr [esp + 8]        // FF 74 24 08: the StatId, for the game's code
    mov eax, dword ptr [GetterOperandAddr]  // A1 abs32
    mov eax, dword ptr [eax]        // 8B 00: what the covered MOV EAX,[address] loaded
    call dword ptr [GetterResume]   // FF 15 abs32: the getter from +5; removes the StatId
    pop ecx                         // 59: the owner
    push eax                        // 50: a slot for the value
    fstp dword ptr [esp]            // D9 1C 24: rounded to a 32-bit float
    mov eax, dword ptr [PlayerPtrCell]  // A1 abs32: the cell's address
    mov eax, dword ptr [eax]        // 8B 00: the player object, read at this call
    add eax, DRAV_STAT_OWNER_OFFSET // 83 C0 60: the player's StatOwner
    cmp eax, ecx                    // 39 C8
    jne 1f                          // 75 rel8
    push ecx                        // 51: the owner, across the cdecl call
    push dword ptr [esp + 4]        // FF 74 24 04: the value
    push dword ptr [esp + 16]       // FF 74 24 10: the StatId
    call _ClampFormulaValue         // E8 rel32: result on the x87 stack
    add esp, 8                      // 83 C4 08
    pop ecx                         // 59
    fstp dword ptr [esp]            // D9 1C 24: a 32-bit float already, stored exactly
1:
    fld dword ptr [esp]             // D9 04 24
    pop eax                         // 58: the slot
    ret 4                           // C2 04 00

// Both enchanting stubs: PUSHAD saves all eight general registers; EBP (saved) keeps the stack
// pointer while the stack is aligned to 16 bytes for the handler's call; POPAD restores them all.
// ClampEnchantingLevel is cdecl; its float result stays on the x87 stack through POPAD. The
// game's own call through EAX removed its argument 23, so no stack word of it remains.

// EnchantMagnitudeStub: called from EnchantMagnitudeSite+0x0F, CALL without NOP over PUSH EBX;
// PUSH 0x17; CALL EAX (StatOwner operation 1 for Enchanting). Entry: ECX = the player's
// StatOwner. Exit: the capped Enchanting level on the x87 stack (one entry more); the game's EBX
// on top of its stack, as the covered PUSH EBX left it; all general registers as at entry.
    .globl _EnchantMagnitudeStub
    .def _EnchantMagnitudeStub; .scl 2; .type 32; .endef
    .balign 16
_EnchantMagnitudeStub:
    push dword ptr [esp]            // FF 34 24: the return address, one slot lower
    mov dword ptr [esp + 4], ebx    // 89 5C 24 04: EBX in the slot that held it
    pushad                          // 60
    mov ebp, esp                    // 89 E5
    and esp, -16                    // 83 E4 F0
    sub esp, 8                      // 83 EC 08: two argument words bring ESP back to 16
    push dword ptr [iMaxEnchantingLevelForMagnitude]  // FF 35 abs32: the setting
    push ecx                        // 51: the owner
    call _ClampEnchantingLevel      // E8 rel32
    mov esp, ebp                    // 89 EC
    popad                           // 61
    ret                             // C3

// EnchantChargesStub: called from EnchantChargesSite+0x0C, CALL + 2 NOPs over ADD ECX,0x60;
// PUSH 0x17; CALL EAX. Entry: ECX = the player object. Exit: the capped Enchanting level on the
// x87 stack (one entry more); ECX = the player's StatOwner (entry + 0x60), as the covered ADD
// left it; the other general registers and the stack as at entry.
    .globl _EnchantChargesStub
    .def _EnchantChargesStub; .scl 2; .type 32; .endef
    .balign 16
_EnchantChargesStub:
    add ecx, DRAV_STAT_OWNER_OFFSET // 83 C1 60
    pushad                          // 60
    mov ebp, esp                    // 89 E5
    and esp, -16                    // 83 E4 F0
    sub esp, 8                      // 83 EC 08
    push dword ptr [iMaxEnchantingLevelForCharges]  // FF 35 abs32: the setting
    push ecx                        // 51: the owner
    call _ClampEnchantingLevel      // E8 rel32
    mov esp, ebp                    // 89 EC
    popad                           // 61
    ret                             // C3
