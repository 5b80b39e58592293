/* A .COM image: one flat binary loaded at offset 100h of its segment, with
   CS = DS = ES = SS. The start-up code comes first; the BSS and the stack
   follow the image and are not stored in the file. The link writes ELF
   (so that --gc-sections can drop what is never called); objcopy then
   makes the flat binary of it. */
OUTPUT_FORMAT(elf32-i386)
OUTPUT_ARCH(i386)
ENTRY(com_start)

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.com_start))
        *(.text .text.*)
    }
    /* Read-only data and the BSS sorted by alignment, largest first, so
       that no padding lies between their objects. */
    .rodata : { *(SORT_BY_ALIGNMENT(.rodata) SORT_BY_ALIGNMENT(.rodata.*)) }
    .data : { *(.data .data.*) }
    __image_end = .;

    /* Sections that need run-time support the image does not have: static
       constructors and destructors, unwind tables. They must stay empty. */
    .unsupported : {
        __unsupported_start = .;
        *(.init_array* .ctors* .fini_array* .dtors* .init .fini)
        *(.eh_frame* .gcc_except_table*)
        __unsupported_end = .;
    }

    .bss (NOLOAD) : {
        __bss_start = .;
        *(SORT_BY_ALIGNMENT(.bss) SORT_BY_ALIGNMENT(.bss.*) COMMON)
        __bss_end = .;
    }

    /* The stack: stack_bytes of src/dos/layouts.h (the build passes it as
       __stack_bytes) on a paragraph boundary, so that it begins at a whole
       segment (CS + __stack_start / 16). */
    . = ALIGN(16);
    __stack_start = .;
    . += __stack_bytes;
    __stack_end = .;
    /* Paragraphs from the PSP to the end of the stack: the least block the
       program can run in. */
    __least_block_paragraphs = __stack_end / 16;

    /DISCARD/ : { *(.comment) *(.note*) *(.debug*) }
}

ASSERT(__unsupported_end == __unsupported_start,
       "the image holds static constructors, destructors or unwind tables")
ASSERT(__stack_end <= 0x10000, "image, BSS and stack exceed one 64 KiB segment")
/* The .COM file holds the image from 100h on; its size target comes from
   the link (--defsym, set in cmake/dos.cmake). */
ASSERT(__image_end - 0x100 <= __image_size_target, "the image exceeds its size target")
/* The paragraphs from the PSP to the stack: CERTMENU.COM's link passes its
   limit (--defsym, cmake/dos.cmake), which a build without that link takes
   as the image's figure; other programs have the whole segment. */
PROVIDE(__image_paragraphs_limit = 0x1000);
ASSERT(__stack_start / 16 <= __image_paragraphs_limit,
       "the image and its BSS pass program_image_paragraphs_limit")
