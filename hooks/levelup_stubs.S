// Entry stubs of the level-up patches: save the game's registers, call a level-up handler with
// arguments from them, and hand the handler's result back as the covered instruction left it.
#include "hooks/game_interface.h"
#include "hooks/levelup_handlers.h"

// C++ symbols of drav:: (patching/game_values.h), as the linker names them.
#define GainSettingAddr __ZN4drav15GainSettingAddrE
#define CarryGainSettingAddr __ZN4drav20CarryGainSettingAddrE

    .intel_syntax noprefix
    .text

// Every stub: PUSHAD saves all eight general registers; EBP (saved) keeps the stack pointer while
// the stack is aligned to 16 bytes for the handler's call; POPAD restores them all, so the stack
// is as at entry and the stub returns to the byte after its CALL. The status flags are not kept.
// The handlers are cdecl: the stub removes their arguments (through MOV ESP,EBP).
// Each stub stands in for one instruction in the middle of a game routine, where the game may keep
// values in XMM registers across it; the handlers are compiled to SSE arithmetic, so the stubs also
// save XMM0 to XMM7 in a 16-byte-aligned area below the aligned stack pointer.

// After AND ESP,-16: 128 bytes for XMM0..7, ESP stays 16-byte aligned.
.macro SAVE_XMM
    sub esp, 128                    // 81 EC 80 00 00 00
    movdqa [esp], xmm0              // 66 0F 7F 04 24
    movdqa [esp + 16], xmm1         // 66 0F 7F 4C 24 10
    movdqa [esp + 32], xmm2         // 66 0F 7F 54 24 20
    movdqa [esp + 48], xmm3         // 66 0F 7F 5C 24 30
    movdqa [esp + 64], xmm4         // 66 0F 7F 64 24 40
    movdqa [esp + 80], xmm5         // 66 0F 7F 6C 24 50
    movdqa [esp + 96], xmm6         // 66 0F 7F 74 24 60
    movdqa [esp + 112], xmm7        // 66 0F 7F 7C 24 70
.endm

// After the handler's call, with its 16 bytes of arguments and padding still on the stack.
.macro RESTORE_XMM
    movdqa xmm0, [esp + 16]         // 66 0F 6F 44 24 10
    movdqa xmm1, [esp + 32]         // 66 0F 6F 4C 24 20
    movdqa xmm2, [esp + 48]         // 66 0F 6F 54 24 30
    movdqa xmm3, [esp + 64]         // 66 0F 6F 5C 24 40
    movdqa xmm4, [esp + 80]         // 66 0F 6F 64 24 50
    movdqa xmm5, [esp + 96]         // 66 0F 6F 6C 24 60
    movdqa xmm6, [esp + 112]        // 66 0F 6F 74 24 70
    movdqa xmm7, [esp + 128]        // 66 0F 6F BC 24 80 00 00 00
.endm

// PerkAwardStubOld: called from PerkAwardSite+0x6A (older form), CALL + 1 NOP over the 6-byte
// INC BYTE [EAX+PerkCountOffset]. Entry: EAX = the player object. Calls
// PerkPointsHandler(EAX, 1). Exit: all general and XMM registers as at entry.
    .globl _PerkAwardStubOld
    .def _PerkAwardStubOld; .scl 2; .type 32; .endef
    .balign 16
_PerkAwardStubOld:
    pushad                          // 60
    mov ebp, esp                    // 89 E5
    and esp, -16                    // 83 E4 F0
    SAVE_XMM
    sub esp, 8                      // 83 EC 08: two argument words bring ESP back to 16
    push 1                          // 6A 01: delta
    push eax                        // 50: the player object
    call _PerkPointsHandler         // E8 rel32
    RESTORE_XMM
    mov esp, ebp                    // 89 EC
    popad                           // 61
    ret                             // C3

// PerkAwardStubNew: called from PerkAwardSite+0x19 (newer form), CALL + 1 NOP over the 6-byte
// MOV BYTE [ECX+PerkCountOffset],AL. Entry: ECX = the player object, EDX = the points the game
// adds. Calls PerkPointsHandler(ECX, EDX); the game's 8-bit sum in AL is not stored.
// Exit: all general and XMM registers as at entry.
    .globl _PerkAwardStubNew
    .def _PerkAwardStubNew; .scl 2; .type 32; .endef
    .balign 16
_PerkAwardStubNew:
    pushad                          // 60
    mov ebp, esp                    // 89 E5
    and esp, -16                    // 83 E4 F0
    SAVE_XMM
    sub esp, 8                      // 83 EC 08
    push edx                        // 52: delta
    push ecx                        // 51: the player object
    call _PerkPointsHandler         // E8 rel32
    RESTORE_XMM
    mov esp, ebp                    // 89 EC
    popad                           // 61
    ret                             // C3

// AttributeGainStub: called from LevelUpGainsSite+0x32, CALL + 1 NOP over the 6-byte
// FILD DWORD [GainSettingAddr]. Entry: EDI = the level-up object, [EDI+0x0C] the chosen
// attribute's StatId. Calls LevelUpGainHandler([EDI+0x0C], GainSettingAddr).
// Exit: all general and XMM registers as at entry; GainResult loaded onto the x87 stack as a signed
// 32-bit integer (one entry more), as the covered FILD left the game's setting.
    .globl _AttributeGainStub
    .def _AttributeGainStub; .scl 2; .type 32; .endef
    .balign 16
_AttributeGainStub:
    pushad                          // 60
    mov ebp, esp                    // 89 E5
    and esp, -16                    // 83 E4 F0
    SAVE_XMM
    sub esp, 8                      // 83 EC 08
    push dword ptr [GainSettingAddr]  // FF 35 abs32: the setting's address
    push dword ptr [edi + DRAV_LEVEL_UP_STAT_ID_OFFSET]  // FF 77 0C: kind = the StatId
    call _LevelUpGainHandler        // E8 rel32
    RESTORE_XMM
    mov esp, ebp                    // 89 EC
    popad                           // 61
    fild dword ptr [_GainResult]    // DB 05 abs32
    ret                             // C3

// CarryWeightGainStub: called from LevelUpGainsSite+0x78, CALL without NOP over the 5-byte
// MOV EAX,[CarryGainSettingAddr]. Entry: EDI = the level-up object. Calls
// LevelUpGainHandler([EDI+0x0C] + CarryKindOffset, CarryGainSettingAddr).
// Exit: EAX = the 32 bits of GainResult, as the covered load left the game's float setting; the
// other general registers and XMM0 to XMM7 as at entry.
    .globl _CarryWeightGainStub
    .def _CarryWeightGainStub; .scl 2; .type 32; .endef
    .balign 16
_CarryWeightGainStub:
    pushad                          // 60
    mov ebp, esp                    // 89 E5
    and esp, -16                    // 83 E4 F0
    SAVE_XMM
    sub esp, 8                      // 83 EC 08
    push dword ptr [CarryGainSettingAddr]  // FF 35 abs32: the setting's address
    mov eax, dword ptr [edi + DRAV_LEVEL_UP_STAT_ID_OFFSET]  // 8B 47 0C: the StatId
    add eax, DRAV_CARRY_KIND_OFFSET // 05 10 27 00 00
    push eax                        // 50: kind
    call _LevelUpGainHandler        // E8 rel32
    RESTORE_XMM
    mov esp, ebp                    // 89 EC
    popad                           // 61
    mov eax, dword ptr [_GainResult]  // A1 abs32
    ret                             // C3
