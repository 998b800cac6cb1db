/* The exported entry points of the stand-in IBFS32.DLL. Each thunk notes the stack pointer it was
   entered with, copies its stdcall arguments for the C++ side, and returns popping them as
   stdcall does: a caller that pops them as well (cdecl) leaves its stack pointer off, which the
   next entry's note shows. A 16-bit result comes back with junk in the upper half of EAX, so a
   caller that reads 32 bits sees it. */

        .text

.macro THUNK name, bytes, impl, narrow
        .globl _\name\()@\bytes
_\name\()@\bytes:
        movl %esp, _standin_entry_esp
        .rept \bytes / 4
        pushl \bytes(%esp)
        .endr
        call _\impl
        addl $\bytes, %esp
        .if \narrow
        andl $0x0000FFFF, %eax
        orl $0xBAAD0000, %eax
        .endif
        ret $\bytes
.endm

        THUNK TMExtendedStartSession, 12, standin_start_session, 0
        THUNK TMSetup, 4, standin_setup, 1
        THUNK TMRom, 12, standin_rom, 1
        THUNK TMStrongAccess, 8, standin_strong_access, 1
        THUNK TMAccess, 8, standin_access, 1
        THUNK TMTouchByte, 8, standin_touch_byte, 1
        THUNK TMOneWireLevel, 16, standin_one_wire_level, 1
        THUNK TMEndSession, 4, standin_end_session, 1
