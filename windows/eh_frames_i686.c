/*
 * Linked into every 32-bit MinGW external (cmake/ZelExternal.cmake).
 *
 * The externals carry GCC's runtime statically, its unwinder included. But the
 * startup code of a 32-bit MinGW DLL hands the DLL's unwind tables to
 * libgcc_s_dw2-1.dll whenever that DLL is already in the process (another
 * plug-in may have brought it), and then an exception thrown and caught inside
 * the external - the engine's report that UDP port 6454 is taken - finds no
 * handler in the external's own unwinder and aborts the host. So in that case
 * the external registers its tables with its own unwinder as well.
 */
#include <windows.h>

void __register_frame_info(const void *begin, void *object);
void *__deregister_frame_info(const void *begin);

/* Zero bytes inside .eh_frame: its address tells which section that is. */
__extension__ static const char eh_frame_marker[]
    __attribute__((used, section(".eh_frame"), aligned(4))) = {};

static const void *own_frames;
static struct { void *words[8]; /* libgcc's struct object, which it fills in */ } own_object;

static void __attribute__((constructor)) own_frames_register(void) {
    HMODULE self = NULL;
    if (!GetModuleHandleA("libgcc_s_dw2-1.dll")) return; /* the startup code used our own */
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            (LPCSTR)eh_frame_marker, &self))
        return;
    const IMAGE_DOS_HEADER *dos = (const IMAGE_DOS_HEADER *)self;
    const IMAGE_NT_HEADERS *nt = (const IMAGE_NT_HEADERS *)((const char *)self + dos->e_lfanew);
    const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
    const DWORD marker = (DWORD)((const char *)eh_frame_marker - (const char *)self);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
        if (marker >= section[i].VirtualAddress &&
            marker < section[i].VirtualAddress + section[i].Misc.VirtualSize) {
            own_frames = (const char *)self + section[i].VirtualAddress;
            __register_frame_info(own_frames, &own_object);
            return;
        }
    }
}

static void __attribute__((destructor)) own_frames_deregister(void) {
    if (own_frames) __deregister_frame_info(own_frames);
}
