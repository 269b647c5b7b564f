// Compiles the dialogs' layouts into the module, as the notes in which the host looks for resources:
//   readelf --notes Tarquil.so

#include <Windows/ModuleResources.h>

// Puts a file into the module as an ELF note: three words for the owner's length, the content's
// length and a type of 0, then the owner, then the resource's type and name followed by the file's
// bytes. The lengths are label differences taken ahead of the padding, as the note format asks, so
// a reader gets the file's exact end.
#define EMBED_RESOURCE(type, name, file)                                                                     \
    asm(".pushsection .note.resources, \"a\", @note\n"                                                       \
        ".balign 4\n"                                                                                        \
        ".long 2f - 1f, 4f - 3f, 0\n"                                                                        \
        "1: .asciz \"" WINDOWS_RESOURCE_NOTE_OWNER "\"\n"                                                    \
        "2: .balign 4\n"                                                                                     \
        "3: .asciz \"" type "\", \"" name "\"\n"                                                             \
        ".incbin \"" RESOURCE_FOLDER "/" file "\"\n"                                                         \
        "4: .balign 4\n"                                                                                     \
        ".popsection")

// A .morel file goes under its layout's name with .MOREL added.
EMBED_RESOURCE("CALA", "CANONRAWSETUP", "CanonRawSetup.cala");
EMBED_RESOURCE("CALA", "CANONRAWSETUP.MOREL", "CanonRawSetup.morel");
EMBED_RESOURCE("CALA", "PRORESRAWSETUP", "ProResRawSetup.cala");
EMBED_RESOURCE("CALA", "PRORESRAWSETUP.MOREL", "ProResRawSetup.morel");
